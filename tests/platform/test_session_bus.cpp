// What the app does on a desktop session bus (registered to run under tests/support/with-session-bus):
// a local notification goes to the freedesktop notification service, and the session
// identifier goes to the Secret Service through QtKeychain, never into the settings file.
#include "TestSupport.h"

#include "account/KTSession.h"
#include "account/KTUser.h"
#include "core/KTDataManager.h"
#include "platform/KTLocalNotification.h"
#include "platform/KTNotificationCenter.h"
#include "platform/KTSecretStore.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QVariantMap>

#include <cstdio>

namespace {
// A distinctive text, so that finding it in a log or a file can't be a chance match.
const QString kSessionId = QStringLiteral("keychain-session-4c1d9e7a2b");
const QString kNotificationService = QStringLiteral("org.freedesktop.Notifications");

bool sessionBusConnected()
{
    return QDBusConnection::sessionBus().isConnected();
}

// The desktop's notification server, as far as the app can tell: it owns the well-known name
// on a connection of its own and records every Notify call.
class NotificationServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    // The fields stand in the order of Notify's parameters, because Notify fills them by position;
    // the two must be changed together.
    struct Notification {
        QString appName;
        uint replacesId = 0;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout = 0;
    };

    // A named connection of its own keeps the server apart from the shared session bus connection.
    // The object is registered before the name is claimed, so a caller that sees the name also
    // finds the object. If either step fails, for example because another server owns the name,
    // `registered` stays false.
    NotificationServer()
        : connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("notification-server")))
    {
        registered = connection.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                               QDBusConnection::ExportAllSlots)
            && connection.registerService(kNotificationService);
    }
    // Gives up the name before the object, so that no caller is directed to a path that has
    // already gone. Dropping the named connection lets a later server open a new one under the
    // same name.
    ~NotificationServer() override
    {
        connection.unregisterService(kNotificationService);
        connection.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
        QDBusConnection::disconnectFromBus(QStringLiteral("notification-server"));
    }

    bool isRegistered() const { return registered; }
    QList<Notification> received;

public slots:
    // ExportAllSlots publishes this under its C++ name, and its parameter types form the D-Bus
    // signature, so both must match the freedesktop notification interface. The returned id is the
    // new count: 1 for the first call, 2 for the second, and so not the 0 that stands for
    // "replaces none".
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int expireTimeout)
    {
        received.append({appName, replacesId, appIcon, summary, body, actions, hints, expireTimeout});
        return uint(received.size());
    }
    QStringList GetCapabilities() { return {QStringLiteral("body"), QStringLiteral("sound")}; }
    // Nothing is shown, so there is nothing to close; the recorded call stays in `received`.
    void CloseNotification(uint) {}

private:
    QDBusConnection connection;
    bool registered = false;
};
}

TEST(DesktopNotification, GoesToTheNotificationServiceInsteadOfABanner)
{
    SKIP_UNLESS_INSTALLED(sessionBusConnected(), "a private session bus (dbus-run-session, through tests/support/with-session-bus)");
    NotificationServer server;
    ASSERT_TRUE(server.isRegistered()) << "the notification service's name is taken on this bus";
    int banners = 0;
    // Counts in-app banners, which must stay at zero while the desktop service takes the message.
    // `server` serves here as the observer's identity, used again to remove it.
    KTNotificationCenter::defaultCenter().addObserver(&server, QStringLiteral("KTInAppBanner"), nullptr,
                                                      [&](const KTNotification &) { ++banners; });

    const QString text = QStringLiteral("Roast Chicken with Lemon Download Complete!");
    KTLocalNotification::present(text);
    // The server lives in this thread, so its slot runs when the event loop turns; qWaitFor turns
    // it while waiting.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.received.isEmpty(); }, 5000)) << "no Notify call arrived";
    KTNotificationCenter::defaultCenter().removeObserver(&server);

    // The wait ends at the first arrival, so the exact count is checked separately to catch a
    // message sent twice.
    ASSERT_EQ(server.received.size(), 1);
    const NotificationServer::Notification &sent = server.received.first();
    EXPECT_EQ(sent.appName, QStringLiteral("Savorlane"));
    EXPECT_EQ(sent.replacesId, 0u) << "a new notification, replacing none";
    EXPECT_EQ(sent.summary, QStringLiteral("Savorlane"));
    EXPECT_EQ(sent.body, text);
    EXPECT_TRUE(sent.actions.isEmpty());
    EXPECT_EQ(sent.hints.value(QStringLiteral("sound-name")).toString(), QStringLiteral("message-new-instant"));
    EXPECT_EQ(sent.expireTimeout, -1) << "the server's default time-out";
    EXPECT_EQ(banners, 0) << "the desktop shows it, so no in-app banner as well";

    // A sound of its own, as an ended timer's alarm, goes as the hint instead.
    KTLocalNotification::present(text, QStringLiteral("alarm-clock-elapsed"));
    // `received` keeps the first call, so the second one is found at index 1.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.received.size() == 2; }, 5000));
    EXPECT_EQ(server.received.at(1).hints.value(QStringLiteral("sound-name")).toString(), QStringLiteral("alarm-clock-elapsed"));
}

// ---- The session identifier through the Secret Service, across two launches ----

TEST(KeychainChild, DISABLED_SaveSignedInSession)
{
    // The DISABLED_ prefix keeps this out of an ordinary run; the test below starts it by name in
    // a child process, which plays the first launch. What it prints is read by the parent.
    KTDataManager::initialize();
    auto session = KTDataManager::session();
    session->ID = kSessionId;
    session->user()->uuid = QStringLiteral("user-uuid-1");
    KTDataManager::saveSession();
    // Names the store in use, because a fallback to a file could also save and restore the session
    // and would otherwise look like success.
    std::printf("BACKEND=%s\n", KTSecretStore().backend() == KTSecretStore::Backend::Keychain ? "keychain" : "file");
}

TEST(KeychainChild, DISABLED_ReportSession)
{
    KTDataManager::initialize();
    const auto session = KTDataManager::session();
    // Prints how the restored identifier compares, not the identifier itself, since the parent
    // fails if that text appears in the output.
    std::printf("LOGGED_IN=%d ID=%s\n", KTDataManager::isLoggedIn() ? 1 : 0,
                session->ID ? (*session->ID == kSessionId ? "same" : "other") : "none");
}

// Runs in a fixed order: one child saves the session, secret-tool looks the identifier up
// independently of the app's code, a second child restores it, and the files and outputs are then
// searched for leaks.
TEST(KeychainSecretStore, SessionIdentifierIsKeptByTheSecretServiceAcrossLaunches)
{
    SKIP_UNLESS_INSTALLED(sessionBusConnected(), "a private session bus (dbus-run-session, through tests/support/with-session-bus)");
    // The keyring daemon the wrapper starts may still be claiming its name on a busy machine.
    const bool secretService = QTest::qWaitFor(
        [] { return QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value(); },
        15000);
    SKIP_UNLESS_INSTALLED(secretService, "a Secret Service on the session bus (gnome-keyring)");
    const QString secretTool = QStandardPaths::findExecutable(QStringLiteral("secret-tool"));
    SKIP_UNLESS_INSTALLED(!secretTool.isEmpty(), "secret-tool (libsecret-tools)");

    // Both children get this folder as their home, so the second launch finds what the first one
    // left.
    const QString home = TestSupport::makeTempDir(QStringLiteral("launch"));
    // Every category on, so an identifier that reached a log would show in the output.
    const QStringList logging{QStringLiteral("QT_LOGGING_RULES=savorlane.*=true")};
    const auto saved = TestSupport::runChildTest(QStringLiteral("KeychainChild.DISABLED_SaveSignedInSession"), home, logging);
    ASSERT_EQ(saved.exitCode, 0) << saved.output.toStdString();
    EXPECT_TRUE(saved.output.contains(QStringLiteral("BACKEND=keychain"))) << saved.output.toStdString();

    // The keyring holds it under the data root's own service name, as QtKeychain files it.
    const QByteArray ownHome = qgetenv("SAVORLANE_HOME");
    // The service name depends on the data root, so this process borrows the child's home for one
    // call. encodeName gives the path in the bytes the file system uses.
    qputenv("SAVORLANE_HOME", QFile::encodeName(home));
    const QString service = KTSecretStore::serviceName();
    // Put back straight away, so that later code in this process sees its own data root again.
    qputenv("SAVORLANE_HOME", ownHome);
    QProcess lookup;
    // The lookup prints the secret whose "server" and "user" attributes both match: the service
    // name and "session-id".
    lookup.start(secretTool, {QStringLiteral("lookup"), QStringLiteral("server"), service, QStringLiteral("user"),
                              QStringLiteral("session-id")});
    ASSERT_TRUE(lookup.waitForFinished(10000));
    // Trimmed because a line end may follow the secret in the tool's output.
    EXPECT_EQ(QString::fromUtf8(lookup.readAllStandardOutput()).trimmed(), kSessionId)
        << lookup.readAllStandardError().toStdString();

    // A new process shares no memory with the first, so "same" must come from what was stored.
    const auto restored = TestSupport::runChildTest(QStringLiteral("KeychainChild.DISABLED_ReportSession"), home, logging);
    ASSERT_EQ(restored.exitCode, 0) << restored.output.toStdString();
    EXPECT_TRUE(restored.output.contains(QStringLiteral("LOGGED_IN=1 ID=same"))) << restored.output.toStdString();

    QFile settings(home + QStringLiteral("/preferences/Savorlane.settings"));
    // Must open: a missing file would let the search below pass without having looked at anything.
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly)) << "the session record itself is in the settings";
    EXPECT_FALSE(settings.readAll().contains(kSessionId.toUtf8())) << "the settings file never holds the identifier";
    EXPECT_FALSE(QFile::exists(home + QStringLiteral("/preferences/secrets.cbor"))) << "no fallback file beside it";
    EXPECT_FALSE(saved.output.contains(kSessionId)) << "the identifier reached a log";
    EXPECT_FALSE(restored.output.contains(kSessionId)) << "the identifier reached a log";
}

#include "test_session_bus.moc"
