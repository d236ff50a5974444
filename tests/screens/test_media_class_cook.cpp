// Cook mode around the class player, on the sample's 6-step class (steps 0 to 5) downloaded from
// the development service and played for real: a class left part-way is offered again by the
// detail after a restart and opens where it was left; while it plays the screen is kept awake
// (registered to run under tests/support/with-session-bus, where a stand-in owns the screen saver).
#include "ClassPlayerFixture.h"
#include "MainScreenFixture.h"
#include "ScreenSaverStandIn.h"

#include "platform/KTNotificationCenter.h"
#include "screens/KTRecipeDetailViewController.h"

#include <QAccessible>
#include <QDBusConnection>

#include <functional>

namespace {
// The main screen with its detail, as a person meets them after a launch.
struct DetailScreen {
    DetailScreen()
    {
        host.show();
        // The main screen embeds its detail once its first frame is on screen.
        embedded = QTest::qWaitFor([&] { return (detail = host.main->findChild<KTRecipeDetailViewController *>()) != nullptr; }, 5000);
    }
    bool open(const std::shared_ptr<KTRecipe> &recipe)
    {
        if (!embedded)
            return false;
        host.main->showDetailViewForRecipe(recipe, QRectF());
        return QTest::qWaitFor([&] { return detail->recipe() == recipe; }, 5000);
    }
    // The player the last press pushed, once it shows its current step playing.
    KTRecipeClassViewController *playerPlaying(int step)
    {
        KTRecipeClassViewController *player = nullptr;
        const bool playing = QTest::qWaitFor([&] {
            player = qobject_cast<KTRecipeClassViewController *>(host.window.navigation()->topViewController());
            return player && player->currentStep() == step && videoPlays(player->currentCell());
        }, 10000);
        return playing ? player : nullptr;
    }
    bool popPlayer()
    {
        auto *navigation = host.window.navigation();
        if (auto *player = qobject_cast<KTRecipeClassViewController *>(navigation->topViewController()))
            player->closeView();
        return QTest::qWaitFor([&] { return navigation->topViewController() == host.main; }, 5000);
    }
    QQuickItem *continueButton() const { return findItem(detail, QStringLiteral("continueClassButton")); }

    MainScreenWindow host;
    KTRecipeDetailViewController *detail = nullptr;
    bool embedded = false;
};

// Another launch on the same data root: the store opened afresh and the queue restored.
void relaunch()
{
    KTServerDataManager::cleanup();
    KTDataManager::cleanup();
    ASSERT_TRUE(KTCoreDataStack::setup(KTDataManager::storePath()));
    KTServerDataManager::initialize();
}
}

using ClassCookModeTest = ClassPlayerTest;

TEST_F(ClassCookModeTest, AClassLeftAtStepFourIsContinuedThereAfterARestartAndFinishingItEndsTheOffer)
{
    {
        DetailScreen screen;
        ASSERT_TRUE(screen.open(recipe));
        EXPECT_FALSE(screen.continueButton()) << "a class never left part-way offers only its start";
        ASSERT_TRUE(screen.host.window.click(screen.detail, QStringLiteral("playClassButton")));
        KTRecipeClassViewController *player = screen.playerPlaying(0);
        ASSERT_TRUE(player);
        player->setCurrentStep(4, true);
        ASSERT_TRUE(screen.playerPlaying(4));
        ASSERT_TRUE(screen.popPlayer());
        EXPECT_TRUE(QTest::qWaitFor([&] { return screen.detail->resumeStepNumber() == 4; }, 3000))
            << "the detail under the player offers the step at once";
    }
    relaunch();
    const auto reopened = KTRecipe::byId(kSixStepClass);
    ASSERT_TRUE(reopened);
    ASSERT_NE(reopened.get(), recipe.get()) << "a record read from the store anew";

    DetailScreen screen;
    ASSERT_TRUE(screen.open(reopened));
    QQuickItem *button = screen.continueButton();
    ASSERT_TRUE(button) << "offered beside playing from the start";
    EXPECT_TRUE(findItem(screen.detail, QStringLiteral("playClassButton")));
    EXPECT_EQ(button->property("text").toString(), QStringLiteral("Continue at step 4"));
    QAccessibleInterface *readOut = QAccessible::queryAccessibleInterface(button);
    ASSERT_TRUE(readOut);
    EXPECT_EQ(readOut->role(), QAccessible::Button);
    EXPECT_EQ(readOut->text(QAccessible::Name), QStringLiteral("Continue at step 4")) << "what a screen reader says";

    // Opening there, not paging through the steps before it: the point never moves on the way.
    int pointMoves = 0;
    KTNotificationCenter::defaultCenter().addObserver(this, KTRecipe::resumeNotification, reopened.get(),
                                                      [&](const KTNotification &) { ++pointMoves; });
    screen.host.settle();  // the row of buttons laid out, as on screen
    ASSERT_TRUE(screen.host.window.click(screen.detail, QStringLiteral("continueClassButton")));
    KTRecipeClassViewController *player = screen.playerPlaying(4);
    ASSERT_TRUE(player) << "the player opens at step 4, playing";
    EXPECT_EQ(player->currentCell()->stepNumber(), QStringLiteral("4."));
    EXPECT_NEAR(player->stepsView()->contentOffset().y(), player->restingOffset(4), 0.5);
    EXPECT_EQ(pointMoves, 0);

    // Reaching the last step finishes the class: nothing is offered any more.
    player->setCurrentStep(5, true);
    ASSERT_TRUE(screen.playerPlaying(5));
    EXPECT_EQ(reopened->stepToResume(), std::nullopt);
    ASSERT_TRUE(screen.popPlayer());
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen.detail->resumeStepNumber() == 0; }, 3000));
    EXPECT_FALSE(screen.continueButton());
    KTNotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(ClassCookModeTest, TheScreenIsKeptAwakeOnlyWhileTheClassPlays)
{
    SKIP_UNLESS_INSTALLED(QDBusConnection::sessionBus().isConnected(), "a session bus (dbus-run-session)");
    {
        // No screen saver on the bus: the class plays and closes as ever.
        PlayerWindow screen(recipe);
        ASSERT_TRUE(screen.waitUntilPlaying(0));
        EXPECT_TRUE(screen.player->isClassPlaying());
        screen.player->closeView();
        QTest::qWait(300);
    }

    ScreenSaverStandIn saver;
    ASSERT_TRUE(saver.isRegistered());
    const auto inhibitsAre = [&](int inhibits, int uninhibits) {
        return QTest::qWaitFor([&] { return saver.inhibits.size() == inhibits && saver.uninhibits.size() == uninhibits; }, 5000);
    };
    PlayerWindow screen(recipe);
    ASSERT_TRUE(screen.waitUntilPlaying(0));
    EXPECT_TRUE(inhibitsAre(1, 0)) << "playing holds the screen saver off";
    screen.player->setCurrentStep(2, true);
    ASSERT_TRUE(screen.waitUntilPlaying(2));
    screen.drag(-40, 0);
    QTest::qWait(500);
    EXPECT_TRUE(inhibitsAre(1, 0)) << "turning pages keeps the one inhibit";

    // Each way of stopping, then playing on; a stop may come before this side has read the
    // answer to the last inhibit, which is then given back as soon as it is read.
    const struct {
        const char *what;
        std::function<void()> stop;
        std::function<void()> start;
        bool stopsVideo;
    } pauses[] = {
        {"paused", [&] { screen.player->pauseClass(); }, [&] { screen.player->playClass(); }, true},
        {"in the background",
         [] { KTNotificationCenter::defaultCenter().post(QStringLiteral("UIApplicationDidEnterBackgroundNotification")); },
         [] { KTNotificationCenter::defaultCenter().post(QStringLiteral("UIApplicationWillEnterForegroundNotification")); },
         false},
        {"paused right after coming back", [&] { screen.player->pauseClass(); }, [&] { screen.player->playClass(); }, true},
    };
    int round = 1;
    for (const auto &pause : pauses) {
        SCOPED_TRACE(pause.what);
        pause.stop();
        if (pause.stopsVideo) {
            EXPECT_FALSE(videoPlays(screen.player->currentCell())) << "a pause stops the step's video";
        }
        EXPECT_TRUE(inhibitsAre(round, round)) << "released";
        EXPECT_EQ(saver.uninhibits.last(), uint(40 + round)) << "with the cookie it was given";
        pause.start();
        ++round;
        EXPECT_TRUE(inhibitsAre(round, round - 1)) << "held again once the class plays in front";
    }

    screen.player->closeView();
    EXPECT_TRUE(inhibitsAre(round, round)) << "closing the player releases the screen";
    EXPECT_EQ(saver.held(), 0);
}
