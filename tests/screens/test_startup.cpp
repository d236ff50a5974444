#include "presentation/KTAlertView.h"
#include "presentation/KTApplicationShell.h"
#include "presentation/KTBaseViewController.h"
#include "presentation/KTMainNavController.h"
#include "core/KTDataManager.h"
#include "platform/KTAppPaths.h"
#include "platform/KTDispatch.h"
#include "platform/KTNotificationCenter.h"

#include "SceneCapture.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <cstdio>

namespace {
QString shotPath(const QString &name)
{
    return QDir(TestSupport::outputDir()).filePath(name + QStringLiteral(".png"));
}

// Analytics sessions opened so far: the trace of the application becoming active.
int sessionsOpened()
{
    QFile log(QDir(KTAppPaths::caches()).filePath(QStringLiteral("analytics.jsonl")));
    if (!log.open(QIODevice::ReadOnly))
        return 0;
    return int(log.readAll().count("\"session-open\""));
}

// Launches the shell in this process and waits for its first frame.
bool launchAndWaitForFrame(KTApplicationShell &shell, KTIdiom idiom)
{
    QSignalSpy frames(&shell, &KTApplicationShell::firstFrameSwapped);
    if (!shell.launch(idiom))
        return false;
    return frames.count() > 0 || frames.wait(10000);
}
}

// One application launch, as a separate process would make it; the parent reads its output.
TEST(StartupChild, DISABLED_Launch)
{
    const KTIdiom idiom = KTDeviceIdiom::parse(qEnvironmentVariable("SAVORLANE_IDIOM")).value_or(KTIdiom::Phone);
    // A download queue left by the previous run: restored, and its file removed, once the first
    // frame is on screen.
    const QString queueFile = QDir(KTAppPaths::applicationSupport()).filePath(QStringLiteral("download_queue.dat"));
    QDir().mkpath(KTAppPaths::applicationSupport());
    QFile queue(queueFile);
    ASSERT_TRUE(queue.open(QIODevice::WriteOnly) && queue.write("no queue") > 0);
    queue.close();
    KTApplicationShell shell;
    const int openedBefore = sessionsOpened();
    int openedAtFirstFrame = -1;
    qsizetype screensAtFirstFrame = -1;
    bool queueAtFirstFrame = false;
    QObject::connect(&shell, &KTApplicationShell::firstFrameSwapped, &shell, [&] {
        openedAtFirstFrame = sessionsOpened() - openedBefore;
        screensAtFirstFrame = shell.rootViewController()->findChildren<KTBaseViewController *>().size();
        queueAtFirstFrame = QFile::exists(queueFile);
    }, Qt::SingleShotConnection);
    ASSERT_TRUE(launchAndWaitForFrame(shell, idiom));
    ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle());
    auto *navigation = shell.rootViewController();
    const QString top = navigation->topScreenName();
    const QImage frame = shell.window()->grabWindow();
    ASSERT_TRUE(frame.save(qEnvironmentVariable("SAVORLANE_SHOT")));
    // The whole stack, bottom first, each screen shown (1) or hidden (0), in its drawing order.
    QStringList stack;
    const QList<QQuickItem *> drawn = navigation->childItems();
    qsizetype lastDrawn = -1;
    bool inDrawingOrder = true;
    for (auto *screen : navigation->viewControllers()) {
        stack.append(screen->objectName() + QLatin1Char(':') + QLatin1Char(screen->isVisible() ? '1' : '0'));
        inDrawingOrder = inDrawingOrder && drawn.indexOf(screen) > lastDrawn;
        lastDrawn = drawn.indexOf(screen);
    }
    navigation->popViewController(false);
    std::printf("TOP=%s FLAG=%d SIZE=%dx%d ACTIVE=%d/%d STACK=%s ORDERED=%d BUILT_AT_FRAME=%lld AFTER_POP=%s QUEUE=%d/%d\n",
                qPrintable(top), KTDataManager::onBoardingShown() ? 1 : 0, frame.width(), frame.height(), openedAtFirstFrame,
                sessionsOpened() - openedBefore, qPrintable(stack.join(QLatin1Char(','))), inDrawingOrder ? 1 : 0,
                static_cast<long long>(screensAtFirstFrame), qPrintable(navigation->topScreenName()), queueAtFirstFrame ? 1 : 0,
                QFile::exists(queueFile) ? 1 : 0);
}

TEST(Startup, FirstLaunchShowsOnboardingAndTheSecondOpensTheMainScreen)
{
    for (const QString &idiom : {QStringLiteral("phone"), QStringLiteral("tablet")}) {
        const QString home = TestSupport::makeTempDir(QStringLiteral("startup-") + idiom);
        const QString size = idiom == QLatin1String("phone") ? QStringLiteral("320x568") : QStringLiteral("1024x768");
        // A second launch builds only the main screen for its first frame; the first screen,
        // which it covers, follows after that frame, hidden beneath it, and a pop reveals it.
        // Either launch restores the download queue only once its first frame is on screen.
        const struct {
            const char *shot;
            const char *expected;
            const char *stack;
        } launches[] = {
            {"startup-first-launch-", "TOP=KTOnboardingViewController FLAG=1",
             "STACK=KTOnboardingViewController:1 ORDERED=1 BUILT_AT_FRAME=1 AFTER_POP=KTOnboardingViewController QUEUE=1/0"},
            // The main screen alone; its main menu and queue panel wait for the first frame.
            {"startup-second-launch-", "TOP=KTMainViewController FLAG=1",
             "STACK=KTOnboardingViewController:0,KTMainViewController:1 ORDERED=1 BUILT_AT_FRAME=1 "
             "AFTER_POP=KTOnboardingViewController QUEUE=1/0"},
        };
        for (const auto &launch : launches) {
            const QString shot = shotPath(QLatin1String(launch.shot) + idiom);
            QFile::remove(shot);
            const auto result = TestSupport::runChildTest(QStringLiteral("StartupChild.DISABLED_Launch"), home,
                                                          {QStringLiteral("SAVORLANE_IDIOM=") + idiom,
                                                           QStringLiteral("SAVORLANE_SHOT=") + shot});
            ASSERT_EQ(result.exitCode, 0) << result.output.toStdString();
            // The launch becomes active once, and only after its first frame is on screen.
            const QString expected = QLatin1String(launch.expected) + QStringLiteral(" SIZE=") + size + QStringLiteral(" ACTIVE=0/1 ")
                + QLatin1String(launch.stack);
            EXPECT_TRUE(result.output.contains(expected)) << "expected " << expected.toStdString() << " in\n"
                                                          << result.output.toStdString();
            const QImage image(shot);
            ASSERT_FALSE(image.isNull()) << shot.toStdString();
            EXPECT_GT(pixelsUnlikeTheCorner(image), 500) << "the scene drew its content, not only a background";
        }
    }
}

TEST(Startup, GetStartedOnTheFirstScreenSlidesInTheMainScreen)
{
    KTApplicationShell shell;
    ASSERT_TRUE(launchAndWaitForFrame(shell, KTIdiom::Phone));
    auto *navigation = shell.rootViewController();
    ASSERT_EQ(navigation->topScreenName(), QStringLiteral("KTOnboardingViewController"));

    auto *button = navigation->topViewController()->findChild<QQuickItem *>(QStringLiteral("getStartedButton"));
    ASSERT_TRUE(button);
    const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
    QTest::mouseClick(shell.window(), Qt::LeftButton, {}, centre.toPoint());

    EXPECT_EQ(navigation->topScreenName(), QStringLiteral("KTMainViewController"));
    auto *onboarding = navigation->viewControllers().constFirst();
    EXPECT_TRUE(onboarding->isVisible()) << "the first screen stays visible while the main screen slides in";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !onboarding->isVisible(); }, 3000));
    EXPECT_EQ(navigation->topViewController()->x(), 0);
    EXPECT_TRUE(shell.window()->grabWindow().save(shotPath(QStringLiteral("main-screen-phone"))));
}

// A local notification the desktop could not show (a step timer's end) reaches the person as an
// alert over whatever screen is on top, one alert for each.
TEST(Startup, InAppBannersShowAsAlertsOverTheCurrentScreen)
{
    KTApplicationShell shell;
    ASSERT_TRUE(launchAndWaitForFrame(shell, KTIdiom::Phone));
    const QStringList texts{QStringLiteral("Roast chicken, step 4: time is up"), QStringLiteral("Risotto, step 2: time is up")};
    for (const QString &text : texts)
        KTNotificationCenter::defaultCenter().post(QStringLiteral("KTInAppBanner"), nullptr, {{QStringLiteral("text"), text}});
    ASSERT_TRUE(QTest::qWaitFor([] { return KTAlertView::openAlerts().size() == 2; }, 3000));
    QStringList shown;
    for (KTAlertView *alert : KTAlertView::openAlerts())
        shown.append(alert->content().message);
    EXPECT_EQ(shown, texts) << "oldest first";
    for (KTAlertView *alert : KTAlertView::openAlerts())
        alert->_onButtonPress(0);
}
