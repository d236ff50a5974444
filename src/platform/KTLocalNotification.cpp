/*
 * Shows an alert by trying the session bus first and posting an in-app banner only if the message
 * cannot be sent. The background flag is kept separately: presenting an alert does not consult it.
 */
#include "KTLocalNotification.h"

#include "KTLogging.h"
#include "KTNotificationCenter.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

#include <atomic>

namespace {
// Atomic, so one thread may set it while another reads it.
std::atomic<bool> inBackground{false};

const QString kMessageSound = QStringLiteral("message-new-instant");

bool notifyDesktop(const QString &alertBody, const QString &soundName)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage notify = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("sound-name"), soundName}};
    // The types and order must match the Notify signature: 0u is unsigned and replaces no earlier
    // notification, and -1 leaves the expiry to the notification service.
    notify << QStringLiteral("Savorlane") << 0u << QString() << QStringLiteral("Savorlane") << alertBody << QStringList()
           << hints << -1;
    // Queues the call without awaiting a reply, so true means sent, not shown.
    return bus.send(notify);
}
}

void KTLocalNotification::present(const QString &alertBody, const QString &soundName)
{
    qCInfo(lcApp).noquote() << QStringLiteral("local notification: ") + alertBody;
    const QString sound = soundName.isEmpty() ? kMessageSound : soundName;
    if (notifyDesktop(alertBody, sound))
        return;
    // Observers run synchronously on the caller's thread, before this returns.
    KTNotificationCenter::defaultCenter().post(QStringLiteral("KTInAppBanner"), nullptr,
                                               {{QStringLiteral("text"), alertBody}, {QStringLiteral("sound"), sound}});
}

void KTLocalNotification::setApplicationInBackground(bool value)
{
    inBackground = value;
}

bool KTLocalNotification::applicationInBackground()
{
    return inBackground;
}
