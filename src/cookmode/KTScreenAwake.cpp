#include "KTScreenAwake.h"

#include "platform/KTLocalNotification.h"
#include "platform/KTLocalized.h"
#include "platform/KTNotificationCenter.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>
#include <QPointer>

#include <atomic>

namespace {
Q_LOGGING_CATEGORY(lcScreenAwake, "savorlane.cookmode.awake")

const QString kInterface = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kBackground = QStringLiteral("UIApplicationDidEnterBackgroundNotification");
const QString kForeground = QStringLiteral("UIApplicationWillEnterForegroundNotification");

QDBusMessage screenSaverCall(const QString &method)
{
    auto call = QDBusMessage::createMethodCall(KTScreenAwake::service, KTScreenAwake::path, kInterface, method);
    // Asking to keep the screen on must not start a screen saver that is not running.
    call.setAutoStartService(false);
    return call;
}

// A desktop without the service answers every play with an error: said once, then quiet.
void noteUnavailable(const QString &reason)
{
    static std::atomic<bool> said{false};
    if (!said.exchange(true))
        qCDebug(lcScreenAwake).noquote() << QStringLiteral("the screen saver cannot be held off: %1").arg(reason);
}
}

const QString KTScreenAwake::service = QStringLiteral("org.freedesktop.ScreenSaver");
const QString KTScreenAwake::path = QStringLiteral("/org/freedesktop/ScreenSaver");

KTScreenAwake::KTScreenAwake(QObject *parent)
    : QObject(parent)
    , background(KTLocalNotification::applicationInBackground())
{
    auto &center = KTNotificationCenter::defaultCenter();
    center.addObserver(this, kBackground, nullptr, [this](const KTNotification &) {
        background = true;
        update();
    });
    center.addObserver(this, kForeground, nullptr, [this](const KTNotification &) {
        background = false;
        update();
    });
}

KTScreenAwake::~KTScreenAwake()
{
    KTNotificationCenter::defaultCenter().removeObserver(this);
    // An answer still on its way is released when it arrives (see inhibit).
    if (state == State::Held)
        release(cookie);
}

void KTScreenAwake::setPlaying(bool value)
{
    if (value == playing)
        return;
    playing = value;
    update();
}

void KTScreenAwake::update()
{
    if (wanted() && state == State::Released) {
        inhibit();
        return;
    }
    if (!wanted() && state == State::Held) {
        state = State::Released;
        release(cookie);
    }
    // While asking, the answer decides: it is kept or given back by what is wanted then.
}

void KTScreenAwake::inhibit()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        noteUnavailable(QStringLiteral("no session bus"));
        return;
    }
    auto call = screenSaverCall(QStringLiteral("Inhibit"));
    call << QStringLiteral("Savorlane") << KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "SCREEN_AWAKE_REASON"));
    state = State::Asking;
    // The watcher outlives this object when it goes first, so that a late cookie is given back.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QPointer<KTScreenAwake> self(this);
    connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [self](QDBusPendingCallWatcher *answer) {
        answer->deleteLater();
        const QDBusPendingReply<uint> reply = *answer;
        if (reply.isError()) {
            noteUnavailable(reply.error().message());
            if (self)
                self->inhibitAnswered(false, 0);
            return;
        }
        if (self)
            self->inhibitAnswered(true, reply.value());
        else
            release(reply.value());
    });
}

void KTScreenAwake::inhibitAnswered(bool ok, uint answered)
{
    if (state != State::Asking)
        return;
    state = State::Released;
    if (!ok)
        return;
    if (!wanted()) {
        release(answered);
        return;
    }
    cookie = answered;
    state = State::Held;
}

void KTScreenAwake::release(uint held)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    auto call = screenSaverCall(QStringLiteral("UnInhibit"));
    call << held;
    bus.asyncCall(call);
}
