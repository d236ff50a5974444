/*
 * Drives the application delegate through launch, activation, background fetch, notifications,
 * login and links, and checks what it asks of its surroundings. A recording navigation stack
 * stands where the real screens would be, while the server layer sends real requests to a
 * development service whose log the tests read back. Sync work finishes through the main queue, so
 * a test triggers an event, runs the queue until idle and only then looks at requests, reloads or
 * results. Stored flags, the application clock and the service outlive a single test, so the
 * fixture or the test itself sets the state it depends on.
 */
#include "ApiTestSupport.h"
#include "SampleCatalogueImport.h"

#include "app/KTAppDelegate.h"
#include "app/KTRootNavigation.h"
#include "core/KTDataManager.h"
#include "model/KTRecipe.h"
#include "platform/KTConfig.h"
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
#include <QUrl>

#include <memory>
#include <vector>

namespace {
struct FakeMainScreen : KTMainScreen {
    int reloads = 0;
    // Sticky: one reload away from the main thread keeps it true, however many correct reloads
    // follow, so a single check at the end covers them all.
    bool reloadedOffMain = false;
    QStringList detailsShown;  // the hrids of the recipes whose detail was opened
    void reload() override
    {
        ++reloads;
        reloadedOffMain = reloadedOffMain || !KTDispatch::isMainThread();
    }
    void showDetailViewForRecipe(const std::shared_ptr<KTRecipe> &recipe) override
    {
        // A null recipe or one without an hrid is recorded as a placeholder text, so a wrong call
        // shows up as a readable mismatch in the list instead of a crash or a silent gap.
        detailsShown.append(recipe ? recipe->hrid().value_or(QStringLiteral("(no hrid)")) : QStringLiteral("(null)"));
    }
};

// The navigation stack as the delegate sees it, recording what the delegate asks of it: the
// stack holds scene identifiers, and each screen pushed by name is a plain object whose
// properties the delegate sets.
struct RecordingNavigation : KTRootNavigation {
    // The animated argument of each main screen push; pushes by name go to calls only. The size
    // therefore counts main screen pushes.
    QList<bool> pushes;
    FakeMainScreen screen;
    // Decides alone whether mainViewController() finds a screen; it is not derived from stack.
    // Tests set it to false to take the main screen away, and popping does not change it.
    bool onStack = false;
    QStringList stack;
    QStringList calls;  // "push <scene> animated|still", "pop to <scene> animated|still"
    // Owns every screen pushed by name. Popping shortens stack but destroys nothing here, so a
    // pointer handed to the delegate or a test stays valid as long as this object lives.
    std::vector<std::unique_ptr<QObject>> built;

    static QString how(bool animated) { return animated ? QStringLiteral("animated") : QStringLiteral("still"); }
    void pushMainViewController(bool animated) override
    {
        pushes.append(animated);
        onStack = true;
        stack.append(QStringLiteral("KTMainViewController"));
        calls.append(QStringLiteral("push KTMainViewController ") + how(animated));
    }
    // The method is const but must hand out a screen that can be reloaded, hence the cast. It is
    // well defined as long as the navigation object itself is not declared const, which holds for
    // every one built in these tests.
    KTMainScreen *mainViewController() const override { return onStack ? const_cast<FakeMainScreen *>(&screen) : nullptr; }
    QObject *pushViewControllerNamed(const QString &identifier, bool animated) override
    {
        stack.append(identifier);
        calls.append(QStringLiteral("push ") + identifier + QLatin1Char(' ') + how(animated));
        built.push_back(std::make_unique<QObject>());
        // The vector may move its elements when it grows, but the object each one points to stays
        // where it is, so earlier results remain usable after later pushes.
        return built.back().get();
    }
    bool popToFirstViewControllerNamed(const QString &identifier, bool animated) override
    {
        // Searches from the bottom of the stack, so the oldest screen of that name wins. With
        // onboarding, registration, main, registration the index is 1, and the stack is cut to its
        // first two entries.
        const qsizetype index = stack.indexOf(identifier);
        // A failed pop returns before anything is recorded, which lets the logout test expect zero
        // calls when no registration screen is on the stack.
        if (index < 0)
            return false;
        stack.resize(index + 1);
        calls.append(QStringLiteral("pop to ") + identifier + QLatin1Char(' ') + how(animated));
        return true;
    }
};

// The server layer talks to the development service, whose request log shows each sync.
class AppDelegateTest : public ApiTest
{
protected:
    // Without these two keys each test begins as a first launch that has never synced. A test that
    // needs a later launch or an earlier sync sets the value itself.
    void SetUp() override
    {
        ApiTest::SetUp();
        KTDataManager::initialize();
        KTDataManager::defaults().removeObject(KTDataManager::kOnboardingShownKey);
        KTDataManager::defaults().removeObject(KTDataManager::kLastUpdatedKey);
    }
    // Work still queued by one test would otherwise run during the next and add requests or
    // reloads there. A queue that does not come to rest fails the test that filled it.
    void TearDown() override { ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle()); }

    // Keeps overwriting the result while walking the log, so the latest request to that path is
    // returned. With no match the object is empty and its fields read as empty texts.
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
    // The inner scope ends the first delegate before the second is built. The onboarding flag is
    // what the first launch leaves behind, and the second launch reads it to decide on pushing the
    // main screen.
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
    // Compares with a list of one element, so both a second push and an animated one would fail
    // here.
    EXPECT_EQ(second.pushes, QList<bool>{false}) << "pushed once, without animation";
}

TEST(AppDelegateRules, TwelveHourSyncRule)
{
    // A fixed moment passed in as an argument keeps the table independent of the machine's clock
    // and makes the edge exact. At 12 * 3600 = 43200 seconds there is no sync yet, so the limit
    // must be exceeded, not just reached. The active state syncs even one hour after the last one,
    // and the developer flag does the same for an inactive application at 11 hours.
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
    // Builds the expected log as one text, a request per line, in the order the sync must send
    // them. Only the method of the catalogue request varies: GET fetches everything, POST asks for
    // changes since the last sync.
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
    // Whatever the launch itself requested is dropped here, so the log read below holds the
    // requests of the activation alone.
    server->control(QStringLiteral("reset"));

    delegate.applicationDidBecomeActive(State::Active);
    ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle(std::chrono::seconds(30)));
    EXPECT_EQ(seen(), syncRequests("GET")) << "never synced: the whole catalogue, then both weeks";
    EXPECT_EQ(navigation.screen.reloads, 1);
    EXPECT_FALSE(navigation.screen.reloadedOffMain);
    const QJsonArray currentWeek = server->api("GET", QStringLiteral("recipes/current")).json().array();
    EXPECT_EQ(KTDataManager::currentWeek().value_or(QStringList()), QVariant(currentWeek.toVariantList()).toStringList());

    server->control(QStringLiteral("reset"));
    // One hour is inside the twelve-hour limit, so the inactive activation that follows must send
    // nothing and leave the reload count at 1.
    KTDataManager::lastUpdated(QDateTime::currentDateTimeUtc().addSecs(-3600));
    delegate.applicationDidBecomeActive(State::Inactive);
    ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle(std::chrono::seconds(30)));
    EXPECT_EQ(seen(), "") << "a recent sync is not repeated while inactive";
    EXPECT_EQ(navigation.screen.reloads, 1);

    // A recipe changed on the service, so the next sync imports it and runs to its end.
    const QJsonObject changed = server->api("GET", QStringLiteral("recipes/available")).json()[0].toObject();
    ASSERT_EQ(server->control(QStringLiteral("recipes"), changed).status, 200);
    server->control(QStringLiteral("reset"));
    // The sync below must still run to its end although mainViewController() now returns null; the
    // reload count staying at 1 shows that the delegate copes with that.
    navigation.onStack = false;
    delegate.applicationDidBecomeActive(State::Active);
    ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle(std::chrono::seconds(30)));
    EXPECT_EQ(seen(), syncRequests("POST")) << "active: synced again, from the last sync on";
    const QJsonObject available = lastRequestTo(QStringLiteral("/api/recipes/available"));
    // The method alone would not prove a partial sync, so the body must also carry the condition
    // on the update time. On failure the whole request is printed.
    EXPECT_TRUE(available[QStringLiteral("body")].toString().contains(QLatin1String("> updated")))
        << QJsonDocument(available).toJson().toStdString();
    EXPECT_EQ(navigation.screen.reloads, 1) << "without a main screen the reload does nothing";
}

TEST_F(AppDelegateTest, ASyncThatOutlivesItsDelegateTouchesNothing)
{
    KTDataManager::onBoardingShown(true);
    // Declared outside the inner scope so that it outlives the delegate and its reload count can
    // still be read after the sync has ended.
    RecordingNavigation navigation;
    {
        KTAppDelegate delegate(navigation);
        delegate.didFinishLaunching();
        delegate.applicationDidBecomeActive(State::Active);
    }
    ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle(std::chrono::seconds(30)));
    // Guards the next check: with no request sent, a reload count of zero would prove nothing.
    EXPECT_FALSE(apiRequests().isEmpty()) << "the sync ran";
    EXPECT_EQ(navigation.screen.reloads, 0) << "its end found the delegate gone";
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
        // Set again in every round, because a sync in the previous one may have moved the stored
        // time and with it the age under test.
        KTDataManager::lastUpdated(lastSync);
        KTClock::setNow(lastSync.addSecs(c.hoursLater * 3600));
        server->control(QStringLiteral("reset"));
        delegate.applicationDidBecomeActive(State::Inactive);
        ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle(std::chrono::seconds(30)));
        EXPECT_EQ(!apiRequests().isEmpty(), c.syncs) << apiRequests().join(QLatin1Char(' ')).toStdString();
    }
    // The clock setting is shared by the whole process, so later tests would otherwise go on at
    // the last moment set here.
    KTClock::reset();
}

TEST_F(AppDelegateTest, DeviceTokenIsSentAsBareHexDigits)
{
    const QByteArray token = QByteArray::fromHex("a1b2c3d4e5f60718");
    // Eight bytes give sixteen hex digits in two groups of eight, with a blank between them and
    // angle brackets around.
    EXPECT_EQ(KTAppDelegate::deviceTokenDescription(token), QStringLiteral("<a1b2c3d4 e5f60718>"));
    const std::pair<const char *, const char *> cleaned[] = {
        {"<a1b2c3d4 e5f60718>", "a1b2c3d4e5f60718"},
        {"<<ab cd>>", "abcd"},
        {"ab<cd>ef", "ab<cd>ef"},
        {"<>", ""},
    };
    // Brackets go only from the two ends, however many there are, while blanks inside go too. So
    // "<<ab cd>>" becomes "abcd", "ab<cd>ef" stays as it is and "<>" leaves an empty text.
    for (const auto &[in, out] : cleaned)
        EXPECT_EQ(KTAppDelegate::cleanDeviceToken(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;

    RecordingNavigation navigation;
    KTAppDelegate delegate(navigation);
    delegate.didRegisterForRemoteNotificationsWithDeviceToken(token);
    ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle(std::chrono::seconds(30)));
    const QJsonObject sent = lastApiRequest();
    EXPECT_EQ(sent.value(QStringLiteral("method")).toString() + QLatin1Char(' ') + sent.value(QStringLiteral("path")).toString(),
              QStringLiteral("PUT /api/register/device"));
    // Compared as parsed objects, so spacing in the body does not matter but an extra or missing
    // field does.
    EXPECT_EQ(QJsonDocument::fromJson(sent.value(QStringLiteral("body")).toString().toUtf8()).object(),
              (QJsonObject{{QStringLiteral("token"), QStringLiteral("a1b2c3d4e5f60718")}}));
}

TEST_F(AppDelegateTest, BackgroundFetchReportsNewDataOnlyWhenTheCheckSucceeded)
{
    RecordingNavigation navigation;
    KTAppDelegate delegate(navigation);
    const auto fetch = [&] {
        // Stays empty unless the handler is called, and an empty optional equals no Result, so a
        // fetch that never reports fails the comparison. The handler writes to this local by
        // reference, which is why the queue is run to its end before returning.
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
    // Static because a message handler is a plain function pointer: the lambda can capture
    // nothing, yet may use a static variable. It is cleared first since it keeps its contents if
    // the test runs again in the same process.
    static QStringList messages;
    messages.clear();
    const auto previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) { messages.append(m); });
    RecordingNavigation navigation;
    KTAppDelegate delegate(navigation);
    std::optional<Result> result;
    delegate.didReceiveRemoteNotification({{QStringLiteral("aps"), QStringLiteral("hello")}}, [&](Result r) { result = r; });
    // The earlier handler is back before the checks, so their own output is not collected. No
    // queue is run in between: the result must already be there when the call returns.
    qInstallMessageHandler(previous);
    EXPECT_EQ(result, Result::NoData);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().startsWith(QStringLiteral("Remote Notification userInfo is"))) << messages.first().toStdString();
    EXPECT_TRUE(messages.first().contains(QStringLiteral("hello")));
}

TEST_F(AppDelegateTest, LoginPushesTheRegistrationScreenAndLogoutReturnsToIt)
{
    const struct {
        const char *name;
        bool signedIn;
        bool animated;
        QStringList calls;
    } logins[] = {
        {"signed out: the registration screen slides in, whatever was asked", false, false,
         {QStringLiteral("push KTRegistrationViewController animated")}},
        {"signed in: the main screen goes over it as asked", true, true,
         {QStringLiteral("push KTRegistrationViewController still"), QStringLiteral("push KTMainViewController animated")}},
        {"signed in, still", true, false,
         {QStringLiteral("push KTRegistrationViewController still"), QStringLiteral("push KTMainViewController still")}},
    };
    for (const auto &c : logins) {
        SCOPED_TRACE(c.name);
        // An earlier round may have signed in, and the session is not tied to the delegate, so
        // each round starts signed out.
        signOutLocally();
        if (c.signedIn) {
            ASSERT_EQ(await([](auto done) { KTServerDataManager::login(QStringLiteral("fb-test-stack"), done); }), nullptr);
        }
        RecordingNavigation navigation;
        KTAppDelegate delegate(navigation);
        // A static call with no navigation argument: it reaches the stack through the delegate
        // constructed just above, which must therefore exist first.
        KTAppDelegate::login(c.animated);
        EXPECT_EQ(navigation.calls, c.calls);
    }

    const struct {
        const char *name;
        QStringList stack;
        bool animated;
        QStringList after;
    } logouts[] = {
        {"back to the first registration screen",
         {QStringLiteral("KTOnboardingViewController"), QStringLiteral("KTRegistrationViewController"),
          QStringLiteral("KTMainViewController"), QStringLiteral("KTRegistrationViewController")},
         true, {QStringLiteral("KTOnboardingViewController"), QStringLiteral("KTRegistrationViewController")}},
        {"no registration screen: nothing changes",
         {QStringLiteral("KTOnboardingViewController"), QStringLiteral("KTMainViewController")}, false,
         {QStringLiteral("KTOnboardingViewController"), QStringLiteral("KTMainViewController")}},
    };
    for (const auto &c : logouts) {
        SCOPED_TRACE(c.name);
        RecordingNavigation navigation;
        navigation.stack = c.stack;
        KTAppDelegate delegate(navigation);
        KTAppDelegate::logout(c.animated);
        EXPECT_EQ(navigation.stack, c.after);
        // An unchanged stack must also mean no recorded call; a changed one must come from a
        // single pop, not from several steps that end in the same place.
        EXPECT_EQ(navigation.calls.size(), c.stack == c.after ? 0 : 1) << navigation.calls.join(u',').toStdString();
    }
    signOutLocally();
}

TEST(AppDelegateRules, WebPagesOpenOverTheRootStackWithTheirTitles)
{
    RecordingNavigation navigation;
    KTAppDelegate delegate(navigation);
    const struct {
        const char *name;
        std::function<QObject *()> show;
        QString url;
        QString title;
    } cases[] = {
        {"any page", [] { return KTAppDelegate::showWebView(QStringLiteral("https://example.org/page")); },
         QStringLiteral("https://example.org/page"), QString()},
        {"terms", [] { return KTAppDelegate::showTermsAndConditions(); }, KTConfig::termsUrl().toString(),
         QStringLiteral("Terms and Conditions")},
        {"privacy", [] { return KTAppDelegate::showPrivacyPolicy(); }, KTConfig::privacyUrl().toString(),
         QStringLiteral("Privacy Policy")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        navigation.calls.clear();
        QObject *page = c.show();
        ASSERT_TRUE(page);
        EXPECT_EQ(navigation.calls, QStringList{QStringLiteral("push KTWebViewController animated")});
        // The pushed screen is a plain QObject, so what the delegate sets becomes a dynamic
        // property that can be read by name. One never set reads as an empty text, which is what
        // the untitled page expects.
        EXPECT_EQ(page->property("url").toString(), c.url);
        EXPECT_EQ(page->property("title").toString(), c.title);
    }

    // The first delegate is still alive with its own stack, so a push recorded here shows that the
    // argument takes precedence over it.
    RecordingNavigation other;
    QObject *page = KTAppDelegate::showPrivacyPolicy(other);
    ASSERT_TRUE(page);
    EXPECT_EQ(other.calls, QStringList{QStringLiteral("push KTWebViewController animated")}) << "over the given stack";
}

TEST_F(AppDelegateTest, RecipeLinksOpenTheStoredRecipesDetailAndNothingElseDoes)
{
    ASSERT_TRUE(importSampleCatalogue());
    const QJsonArray available = server->api("GET", QStringLiteral("recipes/available")).json().array();
    ASSERT_FALSE(available.isEmpty());
    const QString hrid = available.first()[QStringLiteral("id")].toString();
    ASSERT_TRUE(KTRecipe::byId(hrid)) << hrid.toStdString();

    // With onboarding done, the launch pushes the main screen, which a recipe link needs in order
    // to open its detail.
    KTDataManager::onBoardingShown(true);
    RecordingNavigation navigation;
    KTAppDelegate delegate(navigation);
    // A link that comes with the launch waits for it.
    delegate.openURL(QUrl(QStringLiteral("savorlane://recipe/") + hrid));
    EXPECT_TRUE(navigation.screen.detailsShown.isEmpty());
    delegate.didFinishLaunching();
    EXPECT_EQ(navigation.screen.detailsShown, QStringList{hrid}) << "opened once the launch has finished";

    const struct {
        const char *name;
        QString link;
        bool opens;
        // The value openURL must return: whether the social sign-in took the URL. It says nothing
        // about a recipe, so a link that opens a detail still returns false.
        bool socialTook = false;
    } links[] = {
        {"stored hrid", QStringLiteral("savorlane://recipe/") + hrid, true},
        {"more components after it", QStringLiteral("savorlane://recipe/") + hrid + QStringLiteral("/steps"), true},
        {"no id", QStringLiteral("savorlane://recipe"), false},
        {"empty id", QStringLiteral("savorlane://recipe/"), false},
        {"other host", QStringLiteral("savorlane://other/") + hrid, false},
        {"unknown hrid", QStringLiteral("savorlane://recipe/no-such-recipe"), false},
        {"quote in the id", QStringLiteral("savorlane://recipe/x'%20OR%20'1'='1"), false},
        {"other scheme", QStringLiteral("https://recipe/") + hrid, false},
        {"over-long", QStringLiteral("savorlane://recipe/") + hrid + QStringLiteral("?pad=") + QString(5000, u'a'), false},
        // The social sign-in sees every URL first; its redirect goes no further.
        {"sign-in redirect", QStringLiteral("savorlane://oauth/callback?code=forged&state=forged"), false, true},
    };
    for (const auto &c : links) {
        SCOPED_TRACE(c.name);
        navigation.screen.detailsShown.clear();
        EXPECT_EQ(delegate.openURL(QUrl(c.link)), c.socialTook);
        EXPECT_EQ(navigation.screen.detailsShown, c.opens ? QStringList{hrid} : QStringList());
    }

    navigation.onStack = false;
    navigation.screen.detailsShown.clear();
    delegate.openURL(QUrl(QStringLiteral("savorlane://recipe/") + hrid));
    EXPECT_TRUE(navigation.screen.detailsShown.isEmpty()) << "without a main screen nothing opens";
}

namespace {
// The "kind" of every analytics line written since `offset` bytes into the log.
QStringList analyticsKindsSince(qint64 offset)
{
    QFile log(KTAnalytics::logPath());
    // A log that cannot be opened or positioned gives an empty list, which then fails against the
    // expected kinds.
    if (!log.open(QIODevice::ReadOnly) || !log.seek(offset))
        return {};
    QStringList kinds;
    for (const QByteArray &line : log.readAll().split('\n')) {
        // Splitting a text that ends in a line break leaves an empty last piece, which is not an
        // entry.
        if (!line.isEmpty())
            kinds.append(QJsonDocument::fromJson(line).object().value(QStringLiteral("kind")).toString());
    }
    return kinds;
}
}

// Termination tears the object store down for the rest of this process: this test stays last.
TEST_F(AppDelegateTest, TransitionsOpenAndCloseTheAnalyticsSession)
{
    // A sync time of now keeps the inactive activation below within the twelve-hour limit, so it
    // does not start a sync.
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
        // Taken just before the transition, so only the lines it writes are read. A log that does
        // not exist yet has size 0. The kinds are compared right after the call, so they must be
        // in the file by the time it returns.
        const qint64 offset = QFileInfo(KTAnalytics::logPath()).size();
        c.transition();
        EXPECT_EQ(analyticsKindsSince(offset), c.kinds) << c.name;
    }
}
