#pragma once

#include "DevServer.h"
#include "SceneWindow.h"
#include "account/KTSession.h"
#include "core/KTDataManager.h"
#include "platform/KTDispatch.h"
#include "server/KTServerDataManager.h"

#include <gtest/gtest.h>

#include <QJsonObject>

// One development service for the test binary, started before the server layer reads its
// addresses; each test starts from a reset service and a signed-out session.
class RemoteScreenTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (server)
            return;
        server = new DevServer();
        KTDataManager::initialize();
        KTServerDataManager::initialize();
    }
    void SetUp() override
    {
        ASSERT_TRUE(server->isRunning()) << server->errorString().toStdString();
        server->control(QStringLiteral("reset"));
        KTDataManager::session()->reset();
        KTDataManager::saveSession();
    }

    static QUrl contentUrl(const QString &path) { return server->contentBase().resolved(QUrl(path)); }
    // The requests the service saw for a content path.
    static QJsonArray requestsFor(const QString &path)
    {
        QJsonArray seen;
        for (const QJsonValue &entry : server->requests()) {
            if (entry[QStringLiteral("path")].toString() == QStringLiteral("/content/") + path)
                seen.append(entry);
        }
        return seen;
    }
    // The next `count` answers for the content path fail with `status`, or are delayed.
    static void failContent(const QString &path, int status)
    {
        server->control(QStringLiteral("rule"), {{QStringLiteral("path"), QString(QStringLiteral("/content/") + path)},
                                                 {QStringLiteral("fail"), 1}, {QStringLiteral("status"), status}});
    }
    static void delayContent(const QString &path, int milliseconds)
    {
        server->control(QStringLiteral("rule"), {{QStringLiteral("path"), QString(QStringLiteral("/content/") + path)},
                                                 {QStringLiteral("delay_ms"), milliseconds}});
    }

    static inline DevServer *server = nullptr;
};
