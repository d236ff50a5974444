/*
 * Shows a short text to the user, by way of the desktop if the session bus takes the message and
 * by an in-app announcement if not. Apart from that it keeps a background flag, which present()
 * does not consult.
 */
#include "KTLocalNotification.h"

#include "KTLogging.h"
#include "KTNotificationCenter.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

#include <atomic>

namespace {
std::atomic<bool> inBackground{false};

bool notifyDesktop(const QString &alertBody)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage notify = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("sound-name"), QStringLiteral("message-new-instant")}};
    // The order and types are those of the Notify call: 0u replaces no earlier notification, the
    // empty string names no icon, and -1 leaves the display time to the desktop.
    notify << QStringLiteral("Savorlane") << 0u << QString() << QStringLiteral("Savorlane") << alertBody << QStringList()
           << hints << -1;
    // send() does not wait for a reply: true means the message was queued, not that it was shown.
    return bus.send(notify);
}
}

void KTLocalNotification::present(const QString &alertBody)
{
    qCInfo(lcApp).noquote() << QStringLiteral("local notification: ") + alertBody;
    if (notifyDesktop(alertBody))
        return;
    KTNotificationCenter::defaultCenter().post(QStringLiteral("KTInAppBanner"), nullptr, {{QStringLiteral("text"), alertBody}});
}

void KTLocalNotification::setApplicationInBackground(bool value)
{
    inBackground = value;
}

bool KTLocalNotification::applicationInBackground()
{
    return inBackground;
}
