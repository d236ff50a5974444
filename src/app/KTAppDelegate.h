#pragma once

#include <QDateTime>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class QObject;
class KTRootNavigation;
class KTMainScreen;

// The application delegate: brings the process-wide managers up in order, chooses the first
// screen, decides when the catalogue syncs, and routes the platform's entry points.
class KTAppDelegate
{
public:
    enum class ApplicationState { Active, Inactive, Background };
    enum class BackgroundFetchResult { NewData, NoData, Failed };
    // Notification types registered at launch: badge, sound and alert.
    static constexpr int kNotificationTypes = 1 | 2 | 4;
    static constexpr int kMinimumBackgroundFetchInterval = 3600;
    static constexpr qint64 kSyncInterval = 12 * 60 * 60;
    // Longer addresses are not looked at: a link comes from outside the application.
    static constexpr qsizetype kMaxOpenUrlLength = 4096;
    static constexpr char kUrlScheme[] = "savorlane";
    static constexpr char kRegistrationScene[] = "KTRegistrationViewController";
    static constexpr char kWebScene[] = "KTWebViewController";

    // Presents the registration and login panel; its completion reports a successful sign-in.
    using LoginCompletion = std::function<void(bool success)>;
    using LoginModalPresenter = std::function<void(LoginCompletion)>;
    static void setLoginModalPresenter(LoginModalPresenter presenter);

    explicit KTAppDelegate(KTRootNavigation &navigation);
    ~KTAppDelegate();

    static KTAppDelegate *instance();
    static bool isDev();
    // Shows the login panel over the root navigation; the completion may be empty.
    static void showLoginModal(LoginCompletion onComplete);
    void setDev(bool dev) { developer = dev; }

    // The registration screen, and over it the main screen when a user is signed in; pushed
    // with animation only when no one is.
    static void login(bool animated);
    static void login() { login(true); }
    // Back to the first registration screen on the stack; nothing when there is none.
    static void logout(bool animated);
    static void logout() { logout(true); }
    // A web page screen for the address, over the given stack (the root one by default); null
    // when there is no delegate or the scene does not load.
    static QObject *showWebView(const QString &url);
    static QObject *showWebView(const QString &url, KTRootNavigation &presenter);
    static QObject *showTermsAndConditions();
    static QObject *showTermsAndConditions(KTRootNavigation &presenter);
    static QObject *showPrivacyPolicy();
    static QObject *showPrivacyPolicy(KTRootNavigation &presenter);

    // The open-URL entry: the social sign-in's redirect, or a recipe link
    // (savorlane://recipe/<hrid>) that opens the recipe's detail; anything else is ignored.
    // A URL that arrives before the launch has finished waits for it. True only when the
    // social sign-in took the URL.
    bool openURL(const QUrl &url);

    KTRootNavigation &rootViewController() const { return navigation; }
    KTMainScreen *mainViewController() const;

    bool didFinishLaunching();
    // The launch's first frame is on screen: what the launch starts that nothing on that frame
    // needs (the file and download managers, with the download queue restored, and the legacy
    // pass) starts now, so that it does not delay the frame.
    void didShowFirstFrame();
    void applicationDidBecomeActive(ApplicationState state);
    void applicationWillResignActive();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    void applicationWillTerminate();

    void didRegisterForRemoteNotificationsWithDeviceToken(const QByteArray &token);
    void didReceiveRemoteNotification(const QVariantMap &userInfo,
                                      const std::function<void(BackgroundFetchResult)> &completion);
    void performFetchWithCompletionHandler(std::function<void(BackgroundFetchResult)> completion);

    int registeredNotificationTypes() const { return notificationTypes; }
    int backgroundFetchInterval() const { return backgroundFetch.interval() / 1000; }

    // The 12-hour rule: a sync is due unless the application is not active, a last update is
    // known, it is less than 12 hours old, and the developer flag is off.
    static bool shouldSyncOnActivation(ApplicationState state, const std::optional<QDateTime> &lastUpdated,
                                       const QDateTime &now, bool isDev);
    // The token as the platform describes it: hex groups of four bytes inside angle brackets.
    static QString deviceTokenDescription(const QByteArray &token);
    // The description without the brackets at its ends and without any space.
    static QString cleanDeviceToken(const QString &description);

private:
    void registerForRemoteNotifications(int types);
    void openRecipeLink(const QUrl &url);
    void setMinimumBackgroundFetchInterval(int seconds);

    KTRootNavigation &navigation;
    bool developer = false;
    int notificationTypes = 0;
    QTimer backgroundFetch;
    bool launched = false;
    QList<QUrl> urlsBeforeLaunch;
    // Dropped with the delegate: work that finishes later (an activation's sync) checks it before
    // it touches the delegate.
    std::shared_ptr<const bool> lifetime = std::make_shared<const bool>(true);
};
