// Step timers on the class player over the sample catalogue's 6-step class: the timer button on
// a step whose text names a time, the running timers over the pages, and, once the player has
// gone, the main screen's strip of them, where the person cancels one.
#include "ClassPlayerFixture.h"
#include "MainScreenFixture.h"

#include "cookmode/KTStepTimers.h"
#include "platform/KTNotificationCenter.h"

namespace {
// The name marks failures and ends the screenshot's file name, so the two runs keep separate
// pictures.
struct Idiom {
    const char *name;
    KTIdiom idiom;
};
const Idiom idioms[] = {{"phone", KTIdiom::Phone}, {"tablet", KTIdiom::Tablet}};

// A missing item reads as an empty text, so a comparison fails with a message instead of
// dereferencing null.
QString itemText(QQuickItem *root, const QString &objectName)
{
    QQuickItem *item = findItem(root, objectName);
    return item ? item->property("text").toString() : QString();
}

// The name a screen reader hears: the item's attached Accessible object is one of its children.
QString accessibleName(QQuickItem *item)
{
    if (!item)
        return QString();
    for (QObject *child : item->children()) {
        // Matched by class name because Qt keeps the attached type in its private headers.
        if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0)
            return child->property("name").toString();
    }
    return QString();
}

// Running timers outlive the player that started them, so each test here drops what it left before
// the next one begins.
class StepTimersScreenTest : public ClassPlayerTest
{
protected:
    void TearDown() override
    {
        // No book means no timer was ever started, and there is nothing to cancel.
        if (KTStepTimers *book = KTStepTimers::existing()) {
            for (const KTStepTimer &timer : book->timers())
                book->cancel(timer.id);
        }
        // The base fixture goes last, so the timers are cancelled while what it set up still
        // stands.
        ClassPlayerTest::TearDown();
    }
};
}

TEST_F(StepTimersScreenTest, AStepNamingATimeOffersATimerAndOneWithoutNone)
{
    // Step 4 reads "Roast for about an hour, ... Rest the chicken for ten minutes."; steps 1
    // and 3 name a temperature and "half the thyme", which are no times.
    for (const auto &idiom : idioms) {
        SCOPED_TRACE(idiom.name);
        PlayerWindow screen(recipe, idiom.idiom);
        ASSERT_TRUE(screen.waitUntilPlaying(0));
        // The page after the current one is built already, so step 1's cell can be searched while
        // step 0 plays.
        ASSERT_TRUE(screen.cell(0) && screen.cell(1));
        EXPECT_FALSE(findItem(screen.cell(0), QStringLiteral("stepTimerButton"))) << "the opening step shows the name only";
        EXPECT_FALSE(findItem(screen.cell(1), QStringLiteral("stepTimerButton")));
        EXPECT_FALSE(findItem(screen.player, QStringLiteral("stepTimersStrip"))) << "no strip while no timer runs";

        // The search stays inside the cell of the step just reached, so a button on a neighbouring
        // page cannot be taken for this one's.
        screen.player->setCurrentStep(3, true);
        ASSERT_TRUE(screen.waitUntilPlaying(3));
        ASSERT_TRUE(screen.cell(3));
        EXPECT_FALSE(findItem(screen.cell(3), QStringLiteral("stepTimerButton")));
        screen.player->setCurrentStep(4, true);
        ASSERT_TRUE(screen.waitUntilPlaying(4));
        QQuickItem *button = findItem(screen.cell(4), QStringLiteral("stepTimerButton"));
        ASSERT_TRUE(button);
        // The step names two times and the button takes the first: one hour, written 1:00:00, not
        // the ten minutes' rest.
        EXPECT_EQ(button->property("text").toString(), QStringLiteral("Timer 1:00:00"));
        // The spoken name says what a press does, which the short text on the button leaves out.
        EXPECT_EQ(accessibleName(button), QStringLiteral("Start a timer of 1:00:00"));
        screen.window.saveShot(QStringLiteral("step-timer-button-") + QLatin1String(idiom.name));
    }
}

TEST_F(StepTimersScreenTest, ATimerStartedInThePlayerRunsOnInTheMainScreensStripUntilCancelled)
{
    int banners = 0;
    // Registered under `this`, the key removeObserver() takes at the end; the callback writes to
    // the local counter, so it must not outlive the test.
    KTNotificationCenter::defaultCenter().addObserver(this, QStringLiteral("KTInAppBanner"), nullptr,
                                                      [&](const KTNotification &) { ++banners; });
    MainScreenWindow screen;
    screen.show();
    EXPECT_FALSE(findItem(screen.main, QStringLiteral("stepTimersStrip")));
    screen.main->showRecipeClass(recipe);
    KTRecipeClassViewController *player = nullptr;
    // The top controller is asked for again on each poll: the cast gives null while the main
    // screen is still on top, and the player counts only once its video plays.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        player = qobject_cast<KTRecipeClassViewController *>(screen.window.navigation()->topViewController());
        return player && videoPlays(player->currentCell());
    }, 10000));
    player->setCurrentStep(4, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->currentStep() == 4 && videoPlays(player->currentCell()); }, 10000));

    // A real click on the button, found by name in step 4's own cell, so the timer starts the way
    // a person starts it.
    ASSERT_TRUE(screen.window.click(player->cellForStep(4), QStringLiteral("stepTimerButton")));
    ASSERT_TRUE(KTStepTimers::existing());
    ASSERT_EQ(KTStepTimers::existing()->count(), 1);
    // The label joins the class's title and the step's index; the opening step is 0, so index 4
    // reads as step 4.
    const QString label = QStringLiteral("Lemon Thyme Roast Chicken, step 4");
    ASSERT_TRUE(QTest::qWaitFor([&] { return findItem(player, QStringLiteral("stepTimersStrip")); }, 3000));
    EXPECT_EQ(itemText(player, QStringLiteral("stepTimerLabel")), label);
    EXPECT_EQ(itemText(player, QStringLiteral("stepTimerRemaining")), QStringLiteral("1:00:00"));
    screen.window.saveShot(QStringLiteral("step-timers-in-player"));

    // From here on the test looks only at screen.main and the timers, not at the player that was
    // closed.
    player->closeView();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.window.navigation()->topViewController() == screen.main; }, 3000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return findItem(screen.main, QStringLiteral("stepTimersStrip")); }, 3000))
        << "the main screen lists the timer the player started";
    EXPECT_EQ(KTStepTimers::existing()->count(), 1) << "leaving the player cancels nothing";
    EXPECT_EQ(itemText(screen.main, QStringLiteral("stepTimerLabel")), label);
    // It counts down: the minute's digits move within a couple of seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return itemText(screen.main, QStringLiteral("stepTimerRemaining")) == QStringLiteral("59:59"); }, 3000));
    // The cancel button's name carries the timer's label, so a listener can tell which timer it
    // ends.
    EXPECT_EQ(accessibleName(findItem(screen.main, QStringLiteral("stepTimerCancel"))),
              QStringLiteral("Cancel the timer of ") + label);
    screen.window.saveShot(QStringLiteral("step-timers-on-main-screen"));

    ASSERT_TRUE(screen.window.click(screen.main, QStringLiteral("stepTimerCancel")));
    // The count drops within the click itself, while the strip may take a few turns of the event
    // loop to go.
    EXPECT_EQ(KTStepTimers::existing()->count(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !findItem(screen.main, QStringLiteral("stepTimersStrip")); }, 3000));
    // An absence cannot be waited for, so a late banner gets 100 ms to turn up before the count is
    // read.
    QTest::qWait(100);
    EXPECT_EQ(banners, 0) << "a cancelled timer announces nothing";
    KTNotificationCenter::defaultCenter().removeObserver(this);
}
