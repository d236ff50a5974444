#include "KTApplicationShell.h"

#include "KTAlertView.h"
#include "KTInstanceChannel.h"
#include "KTMainNavController.h"
#include "KTNotificationObserver.h"
#include "KTStoryboard.h"
#include "KTTheme.h"
#include "KTTourLauncher.h"
#include "app/KTAppDelegate.h"
#include "ordering/KTPurchaseManager.h"
#include "platform/KTDeviceOrientation.h"
#include "platform/KTKeyboard.h"
#include "platform/KTLocalized.h"
#include "platform/KTLogging.h"
#include "server/KTQueueObject.h"

#include <QCommandLineParser>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QInputMethod>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QScreen>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>

namespace {
// QT_QPA_PLATFORM counts as a display because it can name a platform that needs none, such as
// offscreen.
bool hasDisplay()
{
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// Hidden and suspended both leave the switch and become Background.
KTAppDelegate::ApplicationState delegateState(Qt::ApplicationState state)
{
    switch (state) {
    case Qt::ApplicationActive: return KTAppDelegate::ApplicationState::Active;
    case Qt::ApplicationInactive: return KTAppDelegate::ApplicationState::Inactive;
    case Qt::ApplicationHidden:
    case Qt::ApplicationSuspended: break;
    }
    return KTAppDelegate::ApplicationState::Background;
}

bool isBackground(Qt::ApplicationState state)
{
    return state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended;
}

// Reading the system's font list (fontconfig's set-up, some 7 ms) needs nothing else of the
// launch, so a worker reads it while the window and the first scene load; the first text waits
// only for what is left of it. Qt guards the font database with one lock for every thread.
std::future<void> startReadingFonts()
{
    return std::async(std::launch::async, [] { QFontDatabase::families(); });
}
}

KTApplicationShell::KTApplicationShell(QObject *parent)
    : QObject(parent)
{
}

KTApplicationShell::~KTApplicationShell() = default;

bool KTApplicationShell::launch(KTIdiom idiom)
{
    KTDeviceIdiom::set(idiom);
    KTLocalized::installCatalogue();
    const QSize size = KTDeviceIdiom::windowSize(idiom);
    engine.setInitialProperties({{QStringLiteral("width"), size.width()}, {QStringLiteral("height"), size.height()}});
    const QUrl windowScene(KTStoryboard::kitSceneUrl(QStringLiteral("KTAppWindow")));
    // The window's scene starts compiling on the engine's loader thread while this thread loads
    // and shapes the text faces, the largest part of the first scene's texts; the load then
    // waits only for what is left of the compile.
    const QQmlComponent compiling(&engine, windowScene, QQmlComponent::Asynchronous);
    KTTheme::loadFaces(idiom);
    engine.load(windowScene);
    mainWindow = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    navigation = mainWindow ? mainWindow->findChild<KTMainNavController *>(QStringLiteral("rootViewController")) : nullptr;
    if (!navigation) {
        qCCritical(lcScreens) << "the application window could not be built";
        return false;
    }
    connect(mainWindow, &QQuickWindow::frameSwapped, this, &KTApplicationShell::firstFrameSwapped,
            Qt::SingleShotConnection);
    connect(this, &KTApplicationShell::firstFrameSwapped, this, [] { qCDebug(lcApp) << "first frame on screen"; });

    KTDeviceOrientation::follow(mainWindow->screen());
    // The screens hear of the on-screen keyboard through the platform's keyboard frame.
    auto *inputMethod = QGuiApplication::inputMethod();
    connect(inputMethod, &QInputMethod::keyboardRectangleChanged, this,
            [inputMethod] { KTKeyboard::setFrame(inputMethod->keyboardRectangle()); });

    KTPurchaseManager::setAlertPresenter([navigation = QPointer(navigation)](const QString &title, const QString &message,
                                                                            const QString &button) {
        if (navigation)
            KTAlertView::show(navigation, title, message, button);
    });
    tellOfRefusedDownloads();
    showInAppBanners();
    appDelegate = std::make_unique<KTAppDelegate>(*navigation);
    appDelegate->didFinishLaunching();

    auto *app = qGuiApp;
    // The platform's own activation arrives before the first frame; until the launch has counted
    // as becoming active, its state changes wait, so nothing they start delays that frame.
    connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (becameActiveOnce)
            applicationStateChanged(state);
    });
    connect(app, &QCoreApplication::aboutToQuit, this, [this] { appDelegate->applicationWillTerminate(); });
    // What the launch starts that the first frame does not need waits for that frame, and goes
    // before the activation below.
    connect(this, &KTApplicationShell::firstFrameSwapped, this, [this] { appDelegate->didShowFirstFrame(); },
            Qt::QueuedConnection);
    // Platforms without application states report an active application only through focus;
    // the launch itself counts as becoming active, once the first frame is on screen, so the
    // sync it starts never delays that frame.
    connect(this, &KTApplicationShell::firstFrameSwapped, this,
            [this] { applicationStateChanged(Qt::ApplicationActive); }, Qt::QueuedConnection);
    return true;
}

// A download refused for want of room says so; while that alert is open, further refusals (the
// next queued files meet the same full disk) add none.
void KTApplicationShell::tellOfRefusedDownloads()
{
    auto *observer = new KTNotificationObserver(this, KTQueueObject::kRefusedNotification, [this](const KTNotification &notification) {
        if (refusalAlert || !navigation)
            return;
        refusalAlert = KTAlertView::show(navigation, KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "DOWNLOAD_NO_SPACE_TITLE")),
                                         notification.userInfo.value(QStringLiteral("message")).toString(),
                                         KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "OK")));
    });
    observer->observe(nullptr);
}

// Without a desktop notification service a local notification (a step timer's end) comes here,
// on whatever screen shows, as an alert of its own.
void KTApplicationShell::showInAppBanners()
{
    auto *observer = new KTNotificationObserver(this, QStringLiteral("KTInAppBanner"), [this](const KTNotification &notification) {
        if (!navigation)
            return;
        KTAlertView::show(navigation, KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "IN_APP_BANNER_TITLE")),
                          notification.userInfo.value(QStringLiteral("text")).toString(),
                          KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "OK")));
    });
    observer->observe(nullptr);
}

void KTApplicationShell::openURL(const QUrl &url)
{
    // An empty link still brings the window forward.
    if (!url.isEmpty() && appDelegate)
        appDelegate->openURL(url);
    if (!mainWindow)
        return;
    // Raising and activating do not restore a minimized window, so that is done first.
    if (mainWindow->windowState() & Qt::WindowMinimized)
        mainWindow->showNormal();
    mainWindow->raise();
    mainWindow->requestActivate();
}

void KTApplicationShell::applicationStateChanged(Qt::ApplicationState state)
{
    // Repeated states are dropped, except that the first activation must get through even if
    // lastState already equals it.
    if (state == lastState && becameActiveOnce)
        return;
    const Qt::ApplicationState previous = lastState;
    // Stored before the delegate is called, so a state change arriving during a callback is
    // compared with the new state.
    lastState = state;
    // Hidden to active calls applicationWillEnterForeground and then applicationDidBecomeActive.
    // Active to hidden calls applicationWillResignActive and then applicationDidEnterBackground;
    // active to inactive stops after the first of those.
    if (isBackground(previous) && !isBackground(state))
        appDelegate->applicationWillEnterForeground();
    if (state == Qt::ApplicationActive) {
        becameActiveOnce = true;
        // The delegate gets the state the platform reports, not the argument: the launch passes
        // active even when the window has not been given focus.
        appDelegate->applicationDidBecomeActive(delegateState(qGuiApp->applicationState()));
        return;
    }
    if (previous == Qt::ApplicationActive)
        appDelegate->applicationWillResignActive();
    if (isBackground(state))
        appDelegate->applicationDidEnterBackground();
}

int KTApplicationShell::run(int argc, char **argv)
{
    if (!hasDisplay()) {
        std::fputs("savorlane: no display found (DISPLAY and WAYLAND_DISPLAY are unset).\n"
                   "Run it offscreen:      QT_QPA_PLATFORM=offscreen savorlane --screenshot shot.png\n"
                   "or in a virtual display: xvfb-run -a savorlane\n",
                   stderr);
        return 2;
    }
    QElapsedTimer sinceStart;
    sinceStart.start();
    QGuiApplication app(argc, argv);
    const std::future<void> fontList = startReadingFonts();
    QGuiApplication::setApplicationName(QStringLiteral("Savorlane"));
    QGuiApplication::setOrganizationName(QStringLiteral("Savorlane"));

    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("Savorlane: cooking classes at home."));
    options.addHelpOption();
    const QCommandLineOption idiomOption(QStringLiteral("idiom"), QStringLiteral("Device idiom: phone or tablet."),
                                         QStringLiteral("idiom"));
    const QCommandLineOption firstFrameOption(QStringLiteral("first-frame-exit"),
                                              QStringLiteral("Print the milliseconds to the first frame and quit."));
    const QCommandLineOption screenshotOption(QStringLiteral("screenshot"),
                                              QStringLiteral("Save the first frame as a PNG file and quit."),
                                              QStringLiteral("file"));
    const QCommandLineOption tourOption(QStringLiteral("tour"),
                                        QStringLiteral("Save a picture of every screen into the folder and quit "
                                                       "(--idiom phone, tablet or both)."),
                                        QStringLiteral("folder"));
    const QCommandLineOption textScaleOption(QStringLiteral("text-scale"),
                                             QStringLiteral("Larger text: font sizes times a factor from 1 to 2 (1.5 is 150%)."),
                                             QStringLiteral("factor"));
    options.addOptions({idiomOption, firstFrameOption, screenshotOption, tourOption, textScaleOption});
    options.addPositionalArgument(QStringLiteral("url"), QStringLiteral("A savorlane:// link to open."), QStringLiteral("[url]"));
    options.process(app);
    const bool touring = options.isSet(tourOption);
    const QString idiomText = options.value(idiomOption);
    if (touring && (idiomText.isEmpty() || idiomText == QLatin1String("both")))
        return KTTourLauncher::runBoth(options.value(tourOption));
    if (options.isSet(idiomOption) && !KTDeviceIdiom::parse(idiomText)) {
        std::fprintf(stderr, "savorlane: unknown idiom \"%s\" (use phone or tablet%s)\n", qPrintable(idiomText),
                     touring ? " or both" : "");
        return 2;
    }
    if (options.isSet(textScaleOption)) {
        const auto scale = KTTheme::parseTextScale(options.value(textScaleOption));
        if (!scale) {
            std::fprintf(stderr, "savorlane: the text scale \"%s\" is not a number from 1 to 2\n",
                         qPrintable(options.value(textScaleOption)));
            return 2;
        }
        KTTheme::setTextScale(*scale);
    }
    std::unique_ptr<KTTourLauncher> tour;
    if (touring) {
        tour = std::make_unique<KTTourLauncher>(options.value(tourOption), idiomText);
        if (!tour->prepare())
            return 1;
    }

    const bool firstFrameExit = options.isSet(firstFrameOption);
    const QString screenshot = options.value(screenshotOption);
    // A link is untrusted text: an over-long one is not even parsed.
    const QString linkText = options.positionalArguments().value(0);
    const QUrl link = linkText.size() <= KTInstanceChannel::kMaxLineLength ? QUrl(linkText, QUrl::StrictMode) : QUrl();
    // The tour and the one-frame runs are tools, never the user's application: they neither
    // hand over nor take later launches.
    KTInstanceChannel channel;
    if (!tour && !firstFrameExit && screenshot.isEmpty()) {
        switch (channel.claim(link)) {
        case KTInstanceChannel::Role::Running: break;
        case KTInstanceChannel::Role::HandedOver: return 0;
        case KTInstanceChannel::Role::Failed:
            std::fputs("savorlane: could neither reach the running Savorlane nor become it\n", stderr);
            return 1;
        }
    }

    const QScreen *screen = QGuiApplication::primaryScreen();
    KTApplicationShell shell;
    if (!shell.launch(KTDeviceIdiom::choose(options.value(idiomOption), screen ? screen->size() : QSize())))
        return 1;
    connect(&channel, &KTInstanceChannel::urlReceived, &shell, &KTApplicationShell::openURL);
    if (!link.isEmpty())
        shell.delegate()->openURL(link);

    if (tour) {
        connect(&shell, &KTApplicationShell::firstFrameSwapped, &app, [&] {
            const bool all = tour->run(*shell.window(), *shell.rootViewController());
            // Once its pictures are saved a tour ends here, its service stopped and its data root
            // removed, without tearing the screens down: a rare crash in that teardown (in Qt
            // 6.4's media pipelines, not yet pinned down) would otherwise fail a complete tour.
            tour.reset();
            std::fflush(stdout);
            std::fflush(stderr);
            std::_Exit(all ? 0 : 1);
        }, Qt::QueuedConnection);
        return app.exec();
    }

    if (firstFrameExit || !screenshot.isEmpty()) {
        connect(&shell, &KTApplicationShell::firstFrameSwapped, &app, [&] {
            if (firstFrameExit)
                std::printf("first-frame-ms %lld\n", static_cast<long long>(sinceStart.elapsed()));
            std::fflush(stdout);
            if (!screenshot.isEmpty() && !shell.window()->grabWindow().save(screenshot))
                std::fprintf(stderr, "savorlane: could not write %s\n", qPrintable(screenshot));
            QCoreApplication::quit();
        });
    }
    return app.exec();
}
