/*
 * Drives a sliding side menu with real mouse events in a sample scene and checks where it comes to
 * rest. MenuHost loads the scene and wires a left and a right panel to their containers and
 * handles; a test asserts isReady() first, since the other helpers follow those pointers
 * unchecked. Commands and releases change isShowing() at once, while the position gets there
 * through the event loop, so tests check the state directly and wait for the place with
 * settlesAt(). The parameterised suites cover letting go of a drag, pressing outside, computing
 * the two places and losing the mouse midway.
 */
#include "presentation/KTMenuViewController.h"
#include "presentation/KTStoryboard.h"

#include "SceneCapture.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>

namespace {
// The host at the phone size: a left-edge panel 270 wide whose container starts at -320, and a
// right-edge one whose container starts 34 points from the right edge.
class MenuHost
{
public:
    // Any missing piece ends the wiring early and leaves a panel pointer null, which isReady()
    // reports. The pointer is stored last in each round, so a non-null one means that side is
    // fully wired.
    MenuHost()
        : scene(QUrl(KTStoryboard::sceneUrl(QStringLiteral("KTMenuSampleHost"))), SceneCapture::phoneSize)
    {
        host = qobject_cast<KTBaseViewController *>(scene.root());
        if (!host)
            return;
        for (const char *side : {"left", "right"}) {
            const QString name = QString::fromLatin1(side);
            auto *panel = host->findChild<KTMenuViewController *>(name + QStringLiteral("Panel"));
            auto *container = host->findChild<QQuickItem *>(name + QStringLiteral("Container"));
            auto *handle = host->findChild<KTMenuHandle *>(name + QStringLiteral("Handle"));
            if (!panel || !container || !handle)
                return;
            panel->setContainer(host);
            panel->setDirection(name == QStringLiteral("left") ? KTMenuViewController::LeftEdge : KTMenuViewController::RightEdge);
            panel->anchor(KTView(container));
            panel->setHandle(handle);
            (name == QStringLiteral("left") ? left : right) = panel;
        }
    }

    // Assert this before anything else: panel(), x() and the drag helpers dereference without
    // checking.
    bool isReady() const { return left && right; }
    KTMenuViewController *panel(bool leftEdge) const { return leftEdge ? left : right; }
    KTMenuHandle *handleOf(bool leftEdge) const { return panel(leftEdge)->handle(); }
    // Reads the live frame, so during a slide or drag it gives the place reached so far.
    qreal x(bool leftEdge) const { return panel(leftEdge)->anchorView().frame().x(); }
    int pressesBeneath() const { return host->property("pressesBeneath").toInt(); }

    // Waiting runs the event loop, which is what moves the slide along. It returns at once if the
    // panel is already at x, so alone it cannot show that the panel moved.
    bool settlesAt(bool leftEdge, qreal x)
    {
        return QTest::qWaitFor([&] { return this->x(leftEdge) == x; }, 2000);
    }

    // In window coordinates, and worked out on each call, because the handle's place can change as
    // the panel moves.
    QPoint handleCentre(bool leftEdge) const
    {
        KTMenuHandle *handle = handleOf(leftEdge);
        return handle->mapToScene(QPointF(handle->width() / 2, handle->height() / 2)).toPoint();
    }

    // Drags the handle sideways by `distance` in `steps` moves `stepMs` apart, and lets go where
    // the last move ended.
    void dragHandle(bool leftEdge, int distance, int steps, int stepMs)
    {
        // Fixed at the press. The moves are offsets from this point, however far the handle has
        // travelled since.
        const QPoint from = handleCentre(leftEdge);
        QTest::mousePress(scene.window(), Qt::LeftButton, {}, from);
        for (int step = 1; step <= steps; ++step) {
            QTest::qWait(stepMs);
            // Multiplying before dividing makes the last move land exactly on the distance: -119
            // in 6 steps starts with -19 and ends with -119, where dividing first would end at
            // -114. The boundary cases depend on that one point.
            QTest::mouseMove(scene.window(), from + QPoint(distance * step / steps, 0));
        }
        QTest::mouseRelease(scene.window(), Qt::LeftButton, {}, from + QPoint(distance, 0));
    }

    void click(QPoint at) { QTest::mouseClick(scene.window(), Qt::LeftButton, {}, at); }

    SceneCapture scene;
    KTBaseViewController *host = nullptr;
    KTMenuViewController *left = nullptr;
    KTMenuViewController *right = nullptr;
};

TEST(MenuPanel, RestsAtTheEdgeAndSlidesInToItsOpenPlace)
{
    MenuHost f;
    ASSERT_TRUE(f.isReady()) << f.scene.errors().toStdString();
    EXPECT_EQ(f.left->minimumX(), -320);
    EXPECT_EQ(f.left->maximumX(), 0);
    // The host is 320 wide and the panel 270, so 320 - 270 = 50. The closed place is 320 - 34 =
    // 286. Minimum and maximum are ordered by x, so the open place is the maximum on the left but
    // the minimum on the right.
    EXPECT_EQ(f.right->minimumX(), 50) << "slid in until its right edge meets the host's";
    EXPECT_EQ(f.right->maximumX(), 286);
    EXPECT_FALSE(f.left->isShowing());

    QElapsedTimer slide;
    slide.start();
    f.left->showMenu(true);
    EXPECT_TRUE(f.left->isShowing()) << "at once, not at the end of the slide";
    // No events have run since the call, so the animation has not taken a step yet.
    EXPECT_EQ(f.x(true), -320) << "it slides rather than jumps";
    ASSERT_TRUE(f.settlesAt(true, 0));
    // Fifty milliseconds of slack under the nominal time, for timer granularity.
    EXPECT_GE(slide.elapsed(), 200) << "a slide of a quarter second";
    f.scene.save(QStringLiteral("menu-panel-open"));
    f.left->showMenu(false);
    ASSERT_TRUE(f.settlesAt(true, -320));
}

// One drag and its outcome. A negative distance goes left, which opens the right panel and closes
// the left one.
struct Release {
    const char *name;
    bool leftEdge;
    bool startOpen;
    int distance; // of the drag, in points
    int steps;
    int stepMs;
    bool endsOpen;
};

class MenuRelease : public ::testing::TestWithParam<Release>
{
};

// The release decides open or closed at once, and the slide to the matching place follows. Both
// are checked, so a right state with a wrong resting place still fails.
TEST_P(MenuRelease, SettlesOpenOrClosedByWhereItWasLetGo)
{
    const Release &r = GetParam();
    MenuHost f;
    ASSERT_TRUE(f.isReady()) << f.scene.errors().toStdString();
    KTMenuViewController *panel = f.panel(r.leftEdge);
    const qreal open = r.leftEdge ? 0 : 50;
    const qreal closed = r.leftEdge ? -320 : 286;
    if (r.startOpen) {
        panel->showMenu(true);
        ASSERT_TRUE(f.settlesAt(r.leftEdge, open));
    }
    f.dragHandle(r.leftEdge, r.distance, r.steps, r.stepMs);
    EXPECT_EQ(panel->isShowing(), r.endsOpen);
    EXPECT_TRUE(f.settlesAt(r.leftEdge, r.endsOpen ? open : closed)) << "at " << f.x(r.leftEdge);
}

// Each pair straddles a line by one point. On the right 286 - 119 = 167 opens and 286 - 118 = 168
// does not; from open, 50 + 117 = 167 stays and 50 + 118 = 168 closes. On the left -320 + 186 =
// -134 opens and -320 + 185 = -135 does not. The line itself counts as closed on both sides. The
// left line is half the panel's 270 width, not the middle of its travel, which would be -160. The
// flick ends at -260 and the slow drag at -70.
INSTANTIATE_TEST_SUITE_P(
    Drags, MenuRelease,
    ::testing::Values(
        // Right edge: closed at 286, open at 50, the middle at 168.
        Release{"RightLetGoAt167Opens", false, false, -119, 6, 10, true},
        Release{"RightLetGoAt168StaysClosed", false, false, -118, 6, 10, false},
        Release{"RightFromOpenLetGoAt167StaysOpen", false, true, 117, 6, 10, true},
        Release{"RightFromOpenLetGoAt168Closes", false, true, 118, 6, 10, false},
        // Left edge: closed at -320, open at 0, the line at -135.
        Release{"LeftLetGoAtMinus134Opens", true, false, 186, 6, 10, true},
        Release{"LeftLetGoAtMinus135StaysClosed", true, false, 185, 6, 10, false},
        Release{"LeftFromOpenLetGoAtMinus134StaysOpen", true, true, -134, 6, 10, true},
        Release{"LeftFromOpenLetGoAtMinus135Closes", true, true, -135, 6, 10, false},
        // Only where it is let go counts: a fast short flick does not open it, a slow long
        // drag does.
        Release{"FastShortFlickStaysClosed", true, false, 60, 2, 1, false},
        Release{"SlowLongDragOpens", true, false, 250, 20, 30, true}),
    [](const ::testing::TestParamInfo<Release> &info) { return std::string(info.param.name); });

TEST(MenuPanel, FollowsTheFingerWithinItsTwoPlaces)
{
    MenuHost f;
    ASSERT_TRUE(f.isReady()) << f.scene.errors().toStdString();
    const QPoint from = f.handleCentre(false);
    QTest::mousePress(f.scene.window(), Qt::LeftButton, {}, from);
    QTest::mouseMove(f.scene.window(), from + QPoint(-20, 0));
    QTest::mouseMove(f.scene.window(), from + QPoint(-100, 0));
    // 286 - 100: the offset counts from the press, not from the previous move. There is no wait,
    // since a drag places the panel directly, without a slide.
    EXPECT_EQ(f.x(false), 186);
    QTest::mouseMove(f.scene.window(), from + QPoint(-280, 0));
    // Unclamped this would be 286 - 280 = 6.
    EXPECT_EQ(f.x(false), 50) << "never past the open place";
    QTest::mouseMove(f.scene.window(), from + QPoint(15, 0));
    // Unclamped this would be 286 + 15 = 301.
    EXPECT_EQ(f.x(false), 286) << "never past the closed place";
    QTest::mouseRelease(f.scene.window(), Qt::LeftButton, {}, from + QPoint(15, 0));
}

TEST(MenuPanel, ATapOnTheHandleToggles)
{
    MenuHost f;
    ASSERT_TRUE(f.isReady()) << f.scene.errors().toStdString();
    f.click(f.handleCentre(false));
    EXPECT_TRUE(f.right->isShowing());
    ASSERT_TRUE(f.settlesAt(false, 50));
    // The centre is asked for again, because the first tap moved the panel.
    f.click(f.handleCentre(false));
    EXPECT_FALSE(f.right->isShowing());
    ASSERT_TRUE(f.settlesAt(false, 286));
    EXPECT_EQ(f.pressesBeneath(), 0) << "the handle keeps its own presses";
}

// The press is in window points. The open left panel spans x from 0 to 270, so 300 is outside it
// and 100 inside.
struct Miss {
    const char *name;
    bool closeOnMiss;
    QPoint press;
    bool staysOpen;
};

class MenuMiss : public ::testing::TestWithParam<Miss>
{
};

TEST_P(MenuMiss, APressOutsideTheOpenPanelClosesItAndStillReachesWhatIsBeneath)
{
    const Miss &m = GetParam();
    MenuHost f;
    ASSERT_TRUE(f.isReady()) << f.scene.errors().toStdString();
    f.left->setCloseOnMiss(m.closeOnMiss);
    f.left->showMenu(true);
    ASSERT_TRUE(f.settlesAt(true, 0));

    f.click(m.press);
    // This carries the weight in the cases that stay open: the wait below then succeeds at once,
    // as the panel is already at 0.
    EXPECT_EQ(f.left->isShowing(), m.staysOpen);
    EXPECT_TRUE(f.settlesAt(true, m.staysOpen ? 0 : -320));
    // Expected for the press inside the panel too, so the panel's own area lets presses through as
    // well. Only the handle keeps its presses.
    EXPECT_EQ(f.pressesBeneath(), 1) << "the press is not taken from what is under it";
}

INSTANTIATE_TEST_SUITE_P(Presses, MenuMiss,
                         ::testing::Values(Miss{"OutsideCloses", true, QPoint(300, 400), false},
                                           Miss{"InsideKeepsItOpen", true, QPoint(100, 400), true},
                                           Miss{"OutsideWithoutCloseOnMiss", false, QPoint(300, 400), true}),
                         [](const ::testing::TestParamInfo<Miss> &info) { return std::string(info.param.name); });

TEST(MenuPanel, APressAfterCloseOnMissIsTurnedOffLeavesItOpen)
{
    MenuHost f;
    ASSERT_TRUE(f.isReady()) << f.scene.errors().toStdString();
    f.left->setCloseOnMiss(true);
    // On and then off, so that turning it off has to undo whatever turning it on set up. Passing
    // false alone would not test that.
    f.left->setCloseOnMiss(false);
    f.left->showMenu(true);
    ASSERT_TRUE(f.settlesAt(true, 0));
    f.click(QPoint(300, 400));
    EXPECT_TRUE(f.left->isShowing());
}

struct Bounds {
    const char *name;
    bool leftEdge;
    qreal containerX;
    int closed;
    int open;
};

class MenuBounds : public ::testing::TestWithParam<Bounds>
{
};

// The two places are read again from where the container is whenever the direction is set.
TEST_P(MenuBounds, TheTwoPlacesFollowTheContainersOrigin)
{
    const Bounds &b = GetParam();
    MenuHost f;
    ASSERT_TRUE(f.isReady()) << f.scene.errors().toStdString();
    KTMenuViewController *panel = f.panel(b.leftEdge);
    QRectF frame = panel->anchorView().frame();
    frame.moveLeft(b.containerX);
    // The temporary KTView serves as a handle: the frame set through it must be the one the panel
    // reads next.
    KTView(panel->anchorView()).setFrame(frame);
    // Sets the direction it already has. The setter must not return early on an unchanged value,
    // or the old places would remain.
    panel->setDirection(panel->direction());
    const int open = b.leftEdge ? panel->maximumX() : panel->minimumX();
    const int closed = b.leftEdge ? panel->minimumX() : panel->maximumX();
    EXPECT_EQ(closed, b.closed);
    EXPECT_EQ(open, b.open);
}

// An open right panel ends at the host's edge, 320 - 270 = 50, but a container starting beyond the
// host slides just its own width, 330 - 270 = 60. On the left a container at -320 opens at 0,
// while one already inside at 10 opens at 10 + 270 = 280.
INSTANTIATE_TEST_SUITE_P(
    Origins, MenuBounds,
    ::testing::Values(Bounds{"RightInsideTheHost", false, 286.7, 286, 50},
                      Bounds{"RightBeyondTheHost", false, 330, 330, 60},
                      Bounds{"LeftOutsideTheHost", true, -320.4, -320, 0},
                      Bounds{"LeftInsideTheHost", true, 10, 10, 280}),
    [](const ::testing::TestParamInfo<Bounds> &info) { return std::string(info.param.name); });

struct Cancel {
    const char *name;
    bool startOpen;
    int distance;
};

class MenuCancel : public ::testing::TestWithParam<Cancel>
{
};

// A drag the handle loses midway (a popup or a list takes the mouse) puts the panel back.
TEST_P(MenuCancel, ACancelledDragReturnsToWhereThePanelWas)
{
    const Cancel &c = GetParam();
    MenuHost f;
    ASSERT_TRUE(f.isReady()) << f.scene.errors().toStdString();
    if (c.startOpen) {
        f.left->showMenu(true);
        ASSERT_TRUE(f.settlesAt(true, 0));
    }
    const QPoint from = f.handleCentre(true);
    QTest::mousePress(f.scene.window(), Qt::LeftButton, {}, from);
    QTest::mouseMove(f.scene.window(), from + QPoint(c.distance / 2, 0));
    QTest::mouseMove(f.scene.window(), from + QPoint(c.distance, 0));
    ASSERT_EQ(f.x(true), (c.startOpen ? 0 : -320) + c.distance) << "the panel followed the finger";
    // Takes the mouse from the handle while the button is still down, as another item grabbing it
    // would.
    f.handleOf(true)->ungrabMouse();
    EXPECT_EQ(f.left->isShowing(), c.startOpen);
    EXPECT_TRUE(f.settlesAt(true, c.startOpen ? 0 : -320)) << "at " << f.x(true);
    // The button is still down for the window; this late release ends the press.
    QTest::mouseRelease(f.scene.window(), Qt::LeftButton, {}, from + QPoint(c.distance, 0));
}

INSTANTIATE_TEST_SUITE_P(Drags, MenuCancel,
                         ::testing::Values(Cancel{"FromClosed", false, 200}, Cancel{"FromOpen", true, -100}),
                         [](const ::testing::TestParamInfo<Cancel> &info) { return std::string(info.param.name); });

TEST(MenuPanel, AFingerOnTheHandleTakesOverFromASlideOnItsWay)
{
    MenuHost f;
    ASSERT_TRUE(f.isReady()) << f.scene.errors().toStdString();
    f.left->showMenu(true);
    // Read before any event runs, so the handle is still where the closed panel has it.
    const QPoint from = f.handleCentre(true);
    QTest::mousePress(f.scene.window(), Qt::LeftButton, {}, from);
    QTest::mouseMove(f.scene.window(), from + QPoint(20, 0));
    // Longer than the quarter-second slide: had it kept running, the panel would be at 0 by now.
    // Held by the finger it stays near -320 + 20 = -300.
    QTest::qWait(400);
    EXPECT_LT(f.x(true), -250) << "the slide stopped where the finger took the panel";
    QTest::mouseRelease(f.scene.window(), Qt::LeftButton, {}, from + QPoint(20, 0));
    // Let go short of -135, so it closes although showMenu(true) was the last command. The release
    // overrides the earlier request.
    EXPECT_FALSE(f.left->isShowing());
    EXPECT_TRUE(f.settlesAt(true, -320));
}
} // namespace
