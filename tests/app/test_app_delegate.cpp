#include "ApiTestSupport.h"

#include "app/KTAppDelegate.h"
#include "app/KTRootNavigation.h"
#include "core/KTDataManager.h"
#include "platform/KTAnalytics.h"
#include "platform/KTClock.h"
#include "platform/KTDispatch.h"
#include "platform/KTUserDefaults.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

namespace {
struct FakeMainScreen : KTMainScreen {
    int reloads = 0;
    bool reloadedOffMain = false;
    void reload() override
    {
        ++reloads;
        reloadedOffMain = reloadedOffMain || !KTDispatch::isMainThread();
    }
};

// The navigation stack as the delegate sees it, recording what the delegate asks of it.
struct RecordingNavigation : KTRootNavigation {
    QList<bool> pushes;
    FakeMainScreen screen;
    bool onStack = false;
    void pushMainViewController(bool animated) override
    {
        pushes.append(animated);
        onStack = true;
    }
    KTMainScreen *mainViewController() const override { return onStack ? const_cast<FakeMainScreen *>(&screen) : nullptr; }
};

// The server layer talks to the development service, whose request log shows each sync.
class AppDelegateTest : public ApiTest
{
protected:
    void SetUp() override
    {
        ApiTest::SetUp();
        KTDataManager::initialize();
        KTDataManager::defaults().removeObject(KTDataManager::kOnboardingShownKey);
        KTDataManager::defaults().removeObject(KTDataManager::kLastUpdatedKey);
    }
    void TearDown() override { ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle()); }

    static QJsonObject lastRequestTo(const QString &path)
    {
        QJsonObject found;
        for (const QJsonValue &entry : server->requests()) {
            if (entry[QStringLiteral("path")].toString() == path)
                found = entry.toObject();
        }
        return found;
    }
};

using State = KTAppDelegate::ApplicationState;
using Result = KTAppDelegate::BackgroundFetchResult;
}

TEST_F(AppDelegateTest, FirstLaunchKeepsTheFirstScreenAndLaterLaunchesPushTheMainScreen)
{
    RecordingNavigation first;
    {
        KTAppDelegate delegate(first);
        delegate.setDev(true);
        EXPECT_TRUE(delegate.didFinishLaunching());
        EXPECT_FALSE(KTAppDelegate::isDev()) << "every launch clears the developer flag";
        EXPECT_EQ(delegate.registeredNotificationTypes(), 7);
        EXPECT_EQ(delegate.backgroundFetchInterval(), 3600);
        EXPECT_EQ(KTAppDelegate::instance(), &delegate);
    }
    EXPECT_TRUE(first.pushes.isEmpty());
    EXPECT_TRUE(KTDataManager::onBoardingShown());

    RecordingNavigation second;
    KTAppDelegate delegate(second);
    delegate.didFinishLaunching();
    EXPECT_EQ(second.pushes, QList<bool>{false}) << "pushed once, without animation";
}

TEST(AppDelegateRules, TwelveHourSyncRule)
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    struct Case {
        const char *name;
        State state;
        std::optional<QDateTime> lastUpdated;
        bool isDev;
        bool syncs;
    };
    const Case cases[] = {
        {"inactive, 11 hours after the last sync", State::Inactive, now.addSecs(-11 * 3600), false, false},
        {"inactive, 13 hours after", State::Inactive, now.addSecs(-13 * 3600), false, true},
        {"inactive, exactly 12 hours after", State::Inactive, now.addSecs(-12 * 3600), false, false},
        {"inactive, 11 hours, developer", State::Inactive, now.addSecs(-11 * 3600), true, true},
        {"background, never synced", State::Background, std::nullopt, false, true},
        {"active, one hour after", State::Active, now.addSecs(-3600), false, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(KTAppDelegate::shouldSyncOnActivation(c.state, c.lastUpdated, now, c.isDev), c.syncs) << c.name;
}

TEST_F(AppDelegateTest, ActivationSyncsAndReloadsTheMainScreenOnTheMainQueue)
{
    const auto syncRequests = [](const char *catalogue) {
        return QStringList{QLatin1String(catalogue) + QStringLiteral(" /api/recipes/available"),
                           QStringLiteral("GET /api/recipes/current"), QStringLiteral("GET /api/recipes/previous")}
            .join(QLatin1Char('\n'))
            .toStdString();
    };
    const auto seen = [] { return apiRequests().join(QLatin1Char('\n')).toStdString(); };
    KTDataManager::onBoardingShown(true);
    RecordingNavigation navigation;
    KTAppDelegate delegate(navigation);
    delegate.didFinishLaunching();
    ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle(std::chrono::seconds(30)));
    server->control(QStringLiteral("reset"));

    delegate.applicationDidBecomeActive(State::Active);
    ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle(std::chrono::seconds(30)));
    EXPECT_EQ(seen(), syncRequests("GET")) << "never synced: the whole catalogue, then both weeks";
    EXPECT_EQ(navigation.screen.reloads, 1);
    EXPECT_FALSE(navigation.screen.reloadedOffMain);
    const QJsonArray currentWeek = server->api("GET", QStringLiteral("recipes/current")).json().array();
    EXPECT_EQ(KTDataManager::currentWeek().value_or(QStringList()), QVariant(currentWeek.toVariantList()).toStringList());

    server->control(QStringLiteral("reset"));
    KTDataManager::lastUpdated(QDateTime::currentDateTimeUtc().addSecs(-3600));
    delegate.applicationDidBecomeActive(State::Inactive);
    ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle(std::chrono::seconds(30)));
    EXPECT_EQ(seen(), "") << "a recent sync is not repeated while inactive";
    EXPECT_EQ(navigation.screen.reloads, 1);

    // A recipe changed on the service, so the next sync imports it and runs to its end.
    const QJsonObject changed = server->api("GET", QStringLiteral("recipes/available")).json()[0].toObject();
    ASSERT_EQ(server->control(QStringLiteral("recipes"), changed).status, 200);
    server->control(QStringLiteral("reset"));
    navigation.onStack = false;
    delegate.applicationDidBecomeActive(State::Active);
    ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle(std::chrono::seconds(30)));
    EXPECT_EQ(seen(), syncRequests("POST")) << "active: synced again, from the last sync on";
    const QJsonObject available = lastRequestTo(QStringLiteral("/api/recipes/available"));
    EXPECT_TRUE(available[QStringLiteral("body")].toString().contains(QLatin1String("> updated")))
        << QJsonDocument(available).toJson().toStdString();
    EXPECT_EQ(navigation.screen.reloads, 1) << "without a main screen the reload does nothing";
}

TEST_F(AppDelegateTest, TheTwelveHourRuleReadsTheApplicationClock)
{
    // The machine's own clock is far from the last sync; only the application clock decides.
    const QDateTime lastSync = QDateTime(QDate(2031, 6, 1), QTime(8, 0), Qt::UTC);
    RecordingNavigation navigation;
    KTAppDelegate delegate(navigation);
    const struct {
        int hoursLater;
        bool syncs;
    } cases[] = {{11, false}, {13, true}, {-1, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.hoursLater);
        KTDataManager::lastUpdated(lastSync);
        KTClock::setNow(lastSync.addSecs(c.hoursLater * 3600));
        server->control(QStringLiteral("reset"));
        delegate.applicationDidBecomeActive(State::Inactive);
        ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle(std::chrono::seconds(30)));
        EXPECT_EQ(!apiRequests().isEmpty(), c.syncs) << apiRequests().join(QLatin1Char(' ')).toStdString();
    }
    KTClock::reset();
}

TEST_F(AppDelegateTest, DeviceTokenIsSentAsBareHexDigits)
{
    const QByteArray token = QByteArray::fromHex("a1b2c3d4e5f60718");
    EXPECT_EQ(KTAppDelegate::deviceTokenDescription(token), QStringLiteral("<a1b2c3d4 e5f60718>"));
    const std::pair<const char *, const char *> cleaned[] = {
        {"<a1b2c3d4 e5f60718>", "a1b2c3d4e5f60718"},
        {"<<ab cd>>", "abcd"},
        {"ab<cd>ef", "ab<cd>ef"},
        {"<>", ""},
    };
    for (const auto &[in, out] : cleaned)
        EXPECT_EQ(KTAppDelegate::cleanDeviceToken(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;

    RecordingNavigation navigation;
    KTAppDelegate delegate(navigation);
    delegate.didRegisterForRemoteNotificationsWithDeviceToken(token);
    ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle(std::chrono::seconds(30)));
    const QJsonObject sent = lastApiRequest();
    EXPECT_EQ(sent.value(QStringLiteral("method")).toString() + QLatin1Char(' ') + sent.value(QStringLiteral("path")).toString(),
              QStringLiteral("PUT /api/register/device"));
    EXPECT_EQ(QJsonDocument::fromJson(sent.value(QStringLiteral("body")).toString().toUtf8()).object(),
              (QJsonObject{{QStringLiteral("token"), QStringLiteral("a1b2c3d4e5f60718")}}));
}

TEST_F(AppDelegateTest, BackgroundFetchReportsNewDataOnlyWhenTheCheckSucceeded)
{
    RecordingNavigation navigation;
    KTAppDelegate delegate(navigation);
    const auto fetch = [&] {
        std::optional<Result> result;
        delegate.performFetchWithCompletionHandler([&](Result r) { result = r; });
        EXPECT_TRUE(KTDispatch::runMainQueueUntilIdle(std::chrono::seconds(30)));
        return result;
    };
    EXPECT_EQ(fetch(), Result::NewData) << "recipes arrived";
    // Nothing on the service is newer than a sync a day from now.
    KTDataManager::lastUpdated(QDateTime::currentDateTimeUtc().addDays(1));
    EXPECT_EQ(fetch(), Result::NoData) << "nothing changed";
    failNextApiCall(QStringLiteral("recipes/available"), 503);
    EXPECT_EQ(fetch(), Result::NoData) << "the service failed, which is no failure of the fetch";
}

TEST(AppDelegateRules, RemoteNotificationIsLoggedAndReportsNoData)
{
    static QStringList messages;
    messages.clear();
    const auto previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) { messages.append(m); });
    RecordingNavigation navigation;
    KTAppDelegate delegate(navigation);
    std::optional<Result> result;
    delegate.didReceiveRemoteNotification({{QStringLiteral("aps"), QStringLiteral("hello")}}, [&](Result r) { result = r; });
    qInstallMessageHandler(previous);
    EXPECT_EQ(result, Result::NoData);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().startsWith(QStringLiteral("Remote Notification userInfo is"))) << messages.first().toStdString();
    EXPECT_TRUE(messages.first().contains(QStringLiteral("hello")));
}

namespace {
// The "kind" of every analytics line written since `offset` bytes into the log.
QStringList analyticsKindsSince(qint64 offset)
{
    QFile log(KTAnalytics::logPath());
    if (!log.open(QIODevice::ReadOnly) || !log.seek(offset))
        return {};
    QStringList kinds;
    for (const QByteArray &line : log.readAll().split('\n')) {
        if (!line.isEmpty())
            kinds.append(QJsonDocument::fromJson(line).object().value(QStringLiteral("kind")).toString());
    }
    return kinds;
}
}

TEST_F(AppDelegateTest, TransitionsOpenAndCloseTheAnalyticsSession)
{
    KTDataManager::lastUpdated(QDateTime::currentDateTimeUtc());
    RecordingNavigation navigation;
    KTAppDelegate delegate(navigation);
    const struct {
        const char *name;
        std::function<void()> transition;
        QStringList kinds;
    } cases[] = {
        {"became active", [&] { delegate.applicationDidBecomeActive(State::Inactive); },
         {QStringLiteral("session-open"), QStringLiteral("session-resume"), QStringLiteral("upload")}},
        {"will resign active", [&] { delegate.applicationWillResignActive(); },
         {QStringLiteral("session-close"), QStringLiteral("upload")}},
        {"entered background", [&] { delegate.applicationDidEnterBackground(); },
         {QStringLiteral("session-close"), QStringLiteral("upload")}},
        {"will enter foreground", [&] { delegate.applicationWillEnterForeground(); },
         {QStringLiteral("session-resume"), QStringLiteral("upload")}},
        {"will terminate", [&] { delegate.applicationWillTerminate(); },
         {QStringLiteral("session-close"), QStringLiteral("upload")}},
    };
    for (const auto &c : cases) {
        const qint64 offset = QFileInfo(KTAnalytics::logPath()).size();
        c.transition();
        EXPECT_EQ(analyticsKindsSince(offset), c.kinds) << c.name;
    }
}
