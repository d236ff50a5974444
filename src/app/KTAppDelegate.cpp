/*
 * Turns the application's lifecycle events into calls on the process-wide managers, and turns
 * links and static requests into pushes on the root navigation. The constructor publishes the
 * object through one static pointer; static calls such as login and logout read it and do nothing
 * while it is null. Launch must run first, and URLs that come in before it ends are queued and
 * replayed as its last step. Activation may start a sync, whose result returns to the main queue
 * and is dropped if the delegate has gone.
 */
#include "KTAppDelegate.h"

#include "KTRootNavigation.h"
#include "core/KTDataManager.h"
#include "core/KTSocialLogin.h"
#include "platform/KTAnalytics.h"
#include "platform/KTClock.h"
#include "platform/KTConfig.h"
#include "platform/KTCrashReporter.h"
#include "platform/KTDispatch.h"
#include "platform/KTLocalNotification.h"
#include "platform/KTLocalized.h"
#include "platform/KTLogging.h"
#include "platform/KTNotificationCenter.h"
#include "ordering/KTPurchaseManager.h"
#include "files/KTFileManager.h"
#include "server/KTServerDataManager.h"
#include "search/KTSearchService.h"
#include "model/KTRecipe.h"

#include <QObject>
#include <QVariant>

namespace {
// Not an owner: the newest delegate sets it and only that same delegate clears it, so it is null
// before the first and after the last.
KTAppDelegate *sharedDelegate = nullptr;
// Kept apart from the delegate, so it can be installed before one exists and stays after one is
// destroyed.
KTAppDelegate::LoginModalPresenter loginModalPresenter;
}

void KTAppDelegate::setLoginModalPresenter(LoginModalPresenter presenter)
{
    loginModalPresenter = std::move(presenter);
}

void KTAppDelegate::showLoginModal(LoginCompletion onComplete)
{
    // Without a presenter the completion is dropped uncalled, so a caller must not depend on
    // hearing back.
    if (!loginModalPresenter) {
        qCWarning(lcApp) << "no login panel to show";
        return;
    }
    loginModalPresenter(std::move(onComplete));
}

KTAppDelegate::KTAppDelegate(KTRootNavigation &navigation)
    : navigation(navigation)
{
    sharedDelegate = this;
    // The timer is a member, so its connection ends with the delegate and the captured `this`
    // cannot outlive it. The timer itself only starts running during launch.
    QObject::connect(&backgroundFetch, &QTimer::timeout, [this] {
        performFetchWithCompletionHandler([](BackgroundFetchResult result) {
            qCDebug(lcApp) << "background fetch finished, new data:" << (result == BackgroundFetchResult::NewData);
        });
    });
}

KTAppDelegate::~KTAppDelegate()
{
    // A later delegate may have taken the pointer over; clearing it then would cut off the static
    // calls while that one is still alive.
    if (sharedDelegate == this)
        sharedDelegate = nullptr;
}

KTAppDelegate *KTAppDelegate::instance()
{
    return sharedDelegate;
}

bool KTAppDelegate::isDev()
{
    return sharedDelegate && sharedDelegate->developer;
}

KTMainScreen *KTAppDelegate::mainViewController() const
{
    return navigation.mainViewController();
}

bool KTAppDelegate::didFinishLaunching()
{
    // Launch resets the flag, so setDev only has a lasting effect when it is called afterwards.
    developer = false;
    // Crash reporting comes before the managers, so that it is already running while they start.
    KTCrashReporter::start(KTConfig::crashReporterKey());
    KTCrashReporter::reportPendingCrashes();
    KTDataManager::initialize();
    KTPurchaseManager::initialize();
    registerForRemoteNotifications(kNotificationTypes);
    setMinimumBackgroundFetchInterval(kMinimumBackgroundFetchInterval);
    // Read only after KTDataManager is initialized above. On a first run the flag is recorded and
    // no main screen is pushed here.
    if (KTDataManager::onBoardingShown())
        navigation.pushMainViewController(false);
    else
        KTDataManager::onBoardingShown(true);
    // Must be set before the replay, or openURL would put each URL straight back into the queue.
    // The exchange empties the member first, so the loop walks a list of its own.
    launched = true;
    for (const QUrl &url : std::exchange(urlsBeforeLaunch, {}))
        openURL(url);
    return true;
}

void KTAppDelegate::didShowFirstFrame()
{
    // Both managers are also made on first use, should anything need them sooner.
    KTFileManager::initialize();
    KTServerDataManager::initialize();
    // The search index, and the CLucene module under it, would otherwise open on the first
    // search or the first save to index.
    if (const auto search = KTDataManager::searchService())
        search->open();
    // Queued at background priority, so this function returns without waiting for the pass.
    KTDispatch::globalAsync(KTDispatch::Priority::Background, [] { KTDataManager::updateLegacyData(nullptr); });
}

bool KTAppDelegate::shouldSyncOnActivation(ApplicationState state, const std::optional<QDateTime> &lastUpdated,
                                           const QDateTime &now, bool isDev)
{
    // The test for a missing date also guards the dereference below.
    if (state == ApplicationState::Active || !lastUpdated)
        return true;
    // Strictly later: after an update at 08:00:00, 20:00:00 is not yet due and 20:00:01 is.
    return now > lastUpdated->addSecs(kSyncInterval) || isDev;
}

void KTAppDelegate::applicationDidBecomeActive(ApplicationState state)
{
    // The session is opened and uploaded before the sync rule is asked, so it happens on
    // activations that skip the sync too.
    auto &analytics = KTAnalytics::shared();
    analytics.openSession(KTConfig::analyticsKey());
    analytics.resumeSession();
    analytics.upload();

    if (!shouldSyncOnActivation(state, KTDataManager::lastUpdated(), KTClock::now(), developer))
        return;
    // The sync finishes on a global queue; the main screen is only touched on the main queue, and
    // only while this delegate still exists: a sync can outlast it.
    KTDataManager::updateData([this, alive = std::weak_ptr<const bool>(lifetime)] {
        KTDispatch::mainAsync([this, alive] {
            // Checked inside the main-queue block and not when the sync ends, because the delegate
            // can be destroyed between the two.
            if (alive.expired())
                return;
            // Looked up at delivery, not captured at the start: the stack may have changed during
            // the sync and may hold no main screen.
            if (auto *main = mainViewController())
                main->reload();
        });
    });
}

void KTAppDelegate::applicationWillResignActive()
{
    KTAnalytics::shared().closeSession();
    KTAnalytics::shared().upload();
}

void KTAppDelegate::applicationDidEnterBackground()
{
    KTLocalNotification::setApplicationInBackground(true);
    KTAnalytics::shared().closeSession();
    KTAnalytics::shared().upload();
    // Posted after the flag is set, so observers that read the flag see the new state.
    // KTScreenAwake listens for this exact string to let the screen blank; a changed name here
    // must change there as well.
    KTNotificationCenter::defaultCenter().post(QStringLiteral("UIApplicationDidEnterBackgroundNotification"));
}

void KTAppDelegate::applicationWillEnterForeground()
{
    KTLocalNotification::setApplicationInBackground(false);
    KTAnalytics::shared().resumeSession();
    KTAnalytics::shared().upload();
    // The counterpart that lets KTScreenAwake hold the screen on again; the same rule about the
    // name applies.
    KTNotificationCenter::defaultCenter().post(QStringLiteral("UIApplicationWillEnterForegroundNotification"));
}

void KTAppDelegate::applicationWillTerminate()
{
    // Stopped before the managers are cleaned up, so that the timer starts no new fetch on them.
    backgroundFetch.stop();
    KTDataManager::cleanup();
    KTServerDataManager::cleanup();
    KTPurchaseManager::cleanup();
    KTAnalytics::shared().closeSession();
    KTAnalytics::shared().upload();
}

// The six bytes 01 02 03 04 05 06 give "<01020304 0506>": the last group may be short, and an
// empty token gives "<>".
QString KTAppDelegate::deviceTokenDescription(const QByteArray &token)
{
    QString description = QStringLiteral("<");
    for (qsizetype offset = 0; offset < token.size(); offset += 4) {
        if (offset > 0)
            description += QLatin1Char(' ');
        description += QString::fromLatin1(token.mid(offset, 4).toHex());
    }
    return description + QLatin1Char('>');
}

// "<01020304 0506>" becomes "010203040506". Brackets are stripped from the ends only, and the
// bounds meet on a text of nothing but brackets, which gives an empty string.
QString KTAppDelegate::cleanDeviceToken(const QString &description)
{
    qsizetype start = 0;
    qsizetype end = description.size();
    const auto isBracket = [](QChar c) { return c == QLatin1Char('<') || c == QLatin1Char('>'); };
    while (start < end && isBracket(description.at(start)))
        ++start;
    while (end > start && isBracket(description.at(end - 1)))
        --end;
    return description.mid(start, end - start).remove(QLatin1Char(' '));
}

void KTAppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(const QByteArray &token)
{
    KTServerDataManager::registerDevice(cleanDeviceToken(deviceTokenDescription(token)), nullptr);
}

void KTAppDelegate::didReceiveRemoteNotification(const QVariantMap &userInfo,
                                                 const std::function<void(BackgroundFetchResult)> &completion)
{
    qCInfo(lcApp) << "Remote Notification userInfo is" << userInfo;
    // Answered at once: a notification starts no fetch of its own.
    if (completion)
        completion(BackgroundFetchResult::NoData);
}

// The callback holds only the completion and not the delegate, so an answer that arrives after the
// delegate has gone touches nothing of it.
void KTAppDelegate::performFetchWithCompletionHandler(std::function<void(BackgroundFetchResult)> completion)
{
    // Any error, the report that nothing changed included, means no new data; never a failure.
    KTServerDataManager::checkForUpdateAndCall([completion = std::move(completion)](const std::shared_ptr<KTApiError> &error) {
        if (completion)
            completion(error ? BackgroundFetchResult::NoData : BackgroundFetchResult::NewData);
    });
}

void KTAppDelegate::registerForRemoteNotifications(int types)
{
    // The desktop has no push service: the registration is recorded, and a token arrives only
    // from the platform layer through didRegisterForRemoteNotificationsWithDeviceToken.
    notificationTypes = types;
}

// Calling it again restarts the timer with the new interval. The product is an int of
// milliseconds, so seconds must stay below about 2.1 million, some 24 days.
void KTAppDelegate::setMinimumBackgroundFetchInterval(int seconds)
{
    // Background fetch is a timer while the application runs.
    backgroundFetch.start(seconds * 1000);
}

void KTAppDelegate::login(bool animated)
{
    if (!sharedDelegate)
        return;
    KTRootNavigation &navigation = sharedDelegate->navigation;
    const bool signedIn = KTDataManager::isLoggedIn();
    // The registration screen goes underneath even for a signed-in user, because logout pops back
    // to it. If its scene does not load, the main screen is not pushed either.
    if (!navigation.pushViewControllerNamed(QString::fromLatin1(kRegistrationScene), !signedIn))
        return;
    if (signedIn)
        navigation.pushMainViewController(animated);
}

void KTAppDelegate::logout(bool animated)
{
    // Only the screens move; the account's signed-in state is not changed here.
    if (sharedDelegate)
        sharedDelegate->navigation.popToFirstViewControllerNamed(QString::fromLatin1(kRegistrationScene), animated);
}

QObject *KTAppDelegate::showWebView(const QString &url)
{
    return sharedDelegate ? showWebView(url, sharedDelegate->navigation) : nullptr;
}

QObject *KTAppDelegate::showWebView(const QString &url, KTRootNavigation &presenter)
{
    // The address is set after the push, so the scene has to act on a change of its url property,
    // not only on its first value.
    QObject *page = presenter.pushViewControllerNamed(QString::fromLatin1(kWebScene), true);
    if (page)
        page->setProperty("url", url);
    return page;
}

namespace {
// Passes null through, so callers can wrap a push that failed. The title is translated at each
// call, in the language of that moment.
QObject *titled(QObject *page, const char *title)
{
    if (page)
        page->setProperty("title", KTLocalized::string(title));
    return page;
}
// The macro only marks the text for the translation tools; the pointer still holds the English key
// that titled looks up.
const char *const kTermsTitle = QT_TRANSLATE_NOOP("Savorlane", "Terms and Conditions");
const char *const kPrivacyTitle = QT_TRANSLATE_NOOP("Savorlane", "Privacy Policy");
}

QObject *KTAppDelegate::showTermsAndConditions()
{
    return titled(showWebView(KTConfig::termsUrl().toString()), kTermsTitle);
}

QObject *KTAppDelegate::showTermsAndConditions(KTRootNavigation &presenter)
{
    return titled(showWebView(KTConfig::termsUrl().toString(), presenter), kTermsTitle);
}

QObject *KTAppDelegate::showPrivacyPolicy()
{
    return titled(showWebView(KTConfig::privacyUrl().toString()), kPrivacyTitle);
}

QObject *KTAppDelegate::showPrivacyPolicy(KTRootNavigation &presenter)
{
    return titled(showWebView(KTConfig::privacyUrl().toString(), presenter), kPrivacyTitle);
}

bool KTAppDelegate::openURL(const QUrl &url)
{
    // Measured on the encoded form, and before queueing, so an overlong URL is not stored either.
    if (url.toEncoded().size() > kMaxOpenUrlLength)
        return false;
    // False here means not handled yet; the replay at the end of launch ignores what openURL
    // returns.
    if (!launched) {
        urlsBeforeLaunch.append(url);
        return false;
    }
    // A sign-in redirect is the social layer's alone, accepted or refused.
    if (KTSocialLogin::shared().handleOpenURL(url))
        return true;
    openRecipeLink(url);
    return false;
}

void KTAppDelegate::openRecipeLink(const QUrl &url)
{
    // Whatever sent the link may be any program: only the path's first component reaches the
    // store, and only as a lookup key.
    if (url.scheme() != QLatin1String(kUrlScheme) || url.host() != QLatin1String("recipe"))
        return;
    const QStringList components = url.path().split(QLatin1Char('/'));
    // "/<hrid>" splits into "" and the hrid, as the platform's path components give "/" first.
    if (components.size() < 2 || components.at(1).isEmpty())
        return;
    // An id the store does not know ends the link quietly, with the screens as they were.
    const auto recipe = KTRecipe::byId(components.at(1));
    if (!recipe)
        return;
    // With no main screen on the stack the link is dropped, not kept for later.
    auto *main = mainViewController();
    if (!main)
        return;
    main->showDetailViewForRecipe(recipe);
}
