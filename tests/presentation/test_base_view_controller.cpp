/*
 * Checks the base screen and the navigation stack together: the order of lifecycle calls, the
 * resizing for the keyboard, and the orientation and status bar answers. Screens write their calls
 * into a trace shared through the fixture, and tests compare it as a whole, so a missing, extra or
 * misplaced call fails. Keyboard frame and device idiom are static state that outlasts a test; the
 * fixture therefore sets the idiom before each of its tests and hides the keyboard afterwards.
 */
#include "LifecycleRecorder.h"

#include "presentation/KTBaseViewController.h"
#include "presentation/KTMainNavController.h"
#include "platform/KTIdiom.h"
#include "platform/KTKeyboard.h"

#include <gtest/gtest.h>

#include <QQuickWindow>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

namespace {
using Trace = std::vector<std::string>;

// A screen that writes its lifecycle into a trace and can ask to be resized for the keyboard.
class RecordingScreen : public LifecycleRecorder
{
public:
    // `trace` is held by reference and must outlive the calls the screen records.
    RecordingScreen(std::string name, Trace &trace, bool resizeForKeyboard = false)
        : name(std::move(name))
        , trace(trace)
        , resize(resizeForKeyboard)
    {
    }

    // Loading resets the keyboard rule to its default, so the screen's own choice comes after.
    void viewDidLoad() override
    {
        LifecycleRecorder::viewDidLoad();
        setAutoResizeOnKeyboard(resize);
    }

private:
    // Entries read like "A.didLoad", so the calls of two screens can be told apart in one trace.
    void record(const std::string &event) override { trace.push_back(name + "." + event); }

    std::string name;
    Trace &trace;
    bool resize;
};

// A navigation stack filling a phone-sized window.
class Stack : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set anew each time, as the orientation test below leaves the idiom at Tablet.
        KTDeviceIdiom::set(KTIdiom::Phone);
        window.resize(320, 568);
        navigation = new KTMainNavController(window.contentItem());
        navigation->setSize(QSizeF(320, 568));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // An empty frame means a hidden keyboard; without this the next test would start with it up.
    void TearDown() override { KTKeyboard::setFrame(QRectF()); }

    // Creates a screen without an owner: the tests push it onto the stack, or hold it in a
    // unique_ptr when it is never pushed.
    RecordingScreen *screen(const char *name, bool resizeForKeyboard = false)
    {
        return new RecordingScreen(name, trace, resizeForKeyboard);
    }

    // Runs the event loop, and with it the animation, for up to two seconds. The exact comparison
    // works because the awaited heights are whole numbers that the animation ends on.
    bool settled(KTBaseViewController *screen, qreal height)
    {
        return QTest::qWaitFor([&] { return screen->height() == height; }, 2000);
    }

    QQuickWindow window;
    KTMainNavController *navigation = nullptr;
    Trace trace;
};

// Without animation the three calls are made before the push returns. With it, the "will" calls
// come at once and the "did" calls after the slide, the leaving screen ahead of the arriving one
// in both halves.
TEST_F(Stack, PushAndPopTellBothScreensInOrder)
{
    navigation->pushViewController(screen("A"), false);
    EXPECT_EQ(trace, (Trace{"A.didLoad", "A.willAppear", "A.didAppear"}));

    trace.clear();
    auto *b = screen("B");
    navigation->pushViewController(b, true);
    EXPECT_EQ(trace, (Trace{"B.didLoad", "A.willDisappear", "B.willAppear"})) << "the rest waits for the slide";
    // Waits on the number of entries alone, so that a wrong order shows up as a readable
    // difference in the next comparison.
    ASSERT_TRUE(QTest::qWaitFor([&] { return trace.size() == 5; }, 3000));
    EXPECT_EQ(trace, (Trace{"B.didLoad", "A.willDisappear", "B.willAppear", "A.didDisappear", "B.didAppear"}));

    trace.clear();
    navigation->popViewController(true);
    EXPECT_EQ(trace, (Trace{"B.willDisappear", "A.willAppear"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return trace.size() == 4; }, 3000));
    EXPECT_EQ(trace, (Trace{"B.willDisappear", "A.willAppear", "B.didDisappear", "A.didAppear"}));
}

TEST_F(Stack, KeyboardShrinksAResizingScreenAndHidingRestoresIt)
{
    auto *resizing = screen("A", true);
    navigation->pushViewController(resizing, false);
    // The keyboard covers y 352 to 568 (352 + 216), which leaves a screen 352 high above it.
    KTKeyboard::setFrame(QRectF(0, 352, 320, 216));
    EXPECT_EQ(resizing->height(), 568) << "the change is animated";
    EXPECT_TRUE(settled(resizing, 352));
    KTKeyboard::setFrame(QRectF());
    EXPECT_TRUE(settled(resizing, 568));
}

TEST_F(Stack, KeyboardLeavesOtherScreensAlone)
{
    auto *fixed = screen("A");
    navigation->pushViewController(fixed, false);
    KTKeyboard::setFrame(QRectF(0, 352, 320, 216));
    // There is no change to wait for, so the test gives a wrongly started animation time to show.
    QTest::qWait(300);
    EXPECT_EQ(fixed->height(), 568);

    // A covered screen no longer listens, whatever its flag.
    auto *covered = screen("B", true);
    navigation->pushViewController(covered, false);
    navigation->pushViewController(screen("C"), false);
    // A different keyboard frame from the one already up, so there is a real change to react to; a
    // listening screen would go to a height of 400.
    KTKeyboard::setFrame(QRectF(0, 400, 320, 168));
    QTest::qWait(300);
    EXPECT_EQ(covered->height(), 568);
}

TEST_F(Stack, AScreenRememberedWithoutAFrameStaysPutWhenTheKeyboardHides)
{
    // The keyboard is up before the screen appears without a size.
    KTKeyboard::setFrame(QRectF(0, 352, 320, 216));
    // Never pushed, so no stack gives it a size, and the test makes the lifecycle calls by hand.
    std::unique_ptr<RecordingScreen> loose(screen("A", true));
    loose->loadViewIfNeeded();
    loose->viewWillAppear(false);
    ASSERT_EQ(loose->rememberedFrame(), QRectF());
    // Sized after appearing, when the remembered frame is already empty. Restoring that empty
    // frame as the keyboard hides would collapse the screen to nothing.
    loose->setSize(QSizeF(320, 300));
    KTKeyboard::setFrame(QRectF());
    QTest::qWait(300);
    EXPECT_EQ(loose->size(), QSizeF(320, 300));
}

// An unspecified idiom is expected to behave as a phone. The last check derives its answer from
// the supported mask, so portrait is accepted on phones and refused on tablets.
TEST(Orientation, ScreensAnswerByIdiom)
{
    const struct {
        KTIdiom idiom;
        KTInterfaceOrientationMask supported;
        KTInterfaceOrientation preferred;
        bool statusBarHidden;
    } cases[] = {
        {KTIdiom::Phone, KTInterfaceOrientation::Portrait, KTInterfaceOrientation::Portrait, true},
        {KTIdiom::Unspecified, KTInterfaceOrientation::Portrait, KTInterfaceOrientation::Portrait, true},
        {KTIdiom::Tablet, KTInterfaceOrientation::LandscapeLeft | KTInterfaceOrientation::LandscapeRight,
         KTInterfaceOrientation::LandscapeLeft, false},
    };
    for (const auto &c : cases) {
        KTDeviceIdiom::set(c.idiom);
        KTBaseViewController screen;
        EXPECT_TRUE(screen.shouldAutorotate());
        EXPECT_EQ(screen.supportedInterfaceOrientations(), c.supported) << int(c.idiom);
        EXPECT_EQ(screen.preferredInterfaceOrientationForPresentation(), c.preferred) << int(c.idiom);
        EXPECT_EQ(screen.prefersStatusBarHidden(), c.statusBarHidden) << int(c.idiom);
        EXPECT_EQ(screen.shouldAutorotateToInterfaceOrientation(KTInterfaceOrientation::Portrait),
                  c.supported.testFlag(KTInterfaceOrientation::Portrait));
    }
}

// A screen that wants every orientation and shows the status bar.
class FreeScreen : public KTBaseViewController
{
public:
    // The preferred orientation is not overridden, so that answer still comes from the base class.
    KTInterfaceOrientationMask supportedInterfaceOrientations() const override
    {
        return KTInterfaceOrientation::Portrait | KTInterfaceOrientation::PortraitUpsideDown
            | KTInterfaceOrientation::LandscapeLeft | KTInterfaceOrientation::LandscapeRight;
    }
    bool prefersStatusBarHidden() const override { return false; }
};

TEST_F(Stack, TheStackAnswersAsItsVisibleScreen)
{
    navigation->pushViewController(screen("A"), false);
    EXPECT_TRUE(navigation->prefersStatusBarHidden());
    // Refused by the phone rule of screen A; the same question is accepted once FreeScreen is on
    // top.
    EXPECT_FALSE(navigation->shouldAutorotateToInterfaceOrientation(KTInterfaceOrientation::LandscapeRight));

    navigation->pushViewController(new FreeScreen, false);
    EXPECT_FALSE(navigation->prefersStatusBarHidden());
    EXPECT_TRUE(navigation->shouldAutorotateToInterfaceOrientation(KTInterfaceOrientation::LandscapeRight));
    EXPECT_EQ(navigation->supportedInterfaceOrientations(), navigation->topViewController()->supportedInterfaceOrientations());
    // Portrait is the base class's answer for the phone idiom that SetUp chose.
    EXPECT_EQ(navigation->preferredInterfaceOrientationForPresentation(), KTInterfaceOrientation::Portrait);

    // After the pop the stack has to answer for A again, which a value kept from FreeScreen would
    // get wrong.
    navigation->popViewController(false);
    EXPECT_TRUE(navigation->prefersStatusBarHidden());
}
}
