#pragma once

#include "ApiTestSupport.h"
#include "SceneWindow.h"

#include <QJsonArray>

// The screens' tests against the development service, with its content paths at hand.
class RemoteScreenTest : public ApiTest
{
protected:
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
};
