#pragma once

#include "ApiTestSupport.h"
#include "SceneWindow.h"

#include "platform/KTAnalytics.h"
#include "presentation/KTAlertView.h"

#include <QFile>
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
    // Answers every open alert with its first button.
    static void closeAlerts()
    {
        for (auto *alert : KTAlertView::openAlerts())
            alert->_onButtonPress(0);
    }
    // How many times the analytics log holds the event `name`.
    static int analyticsEvents(const QString &name)
    {
        QFile log(KTAnalytics::logPath());
        if (!log.open(QIODevice::ReadOnly))
            return 0;
        return int(log.readAll().count(QByteArray(QByteArray("\"") + name.toUtf8() + "\"")));
    }
    static void delayContent(const QString &path, int milliseconds)
    {
        server->control(QStringLiteral("rule"), {{QStringLiteral("path"), QString(QStringLiteral("/content/") + path)},
                                                 {QStringLiteral("delay_ms"), milliseconds}});
    }
};
