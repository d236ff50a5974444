// The class player's steps panel on a host laid out as the player: where it rests and opens on
// each edge at both sizes, where a let-go drag settles it, the rows it shows and highlights, the
// row tap the player hears, closing on a miss, and when it counts the class as completed.
#include "StepsMenuHost.h"

#include "platform/KTAnalytics.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {
// Each test builds a StepsMenuHost around a saved class, drives the panel by direct calls or by
// synthetic presses and keys, then reads back position, rows and recorded effects. Effects come
// from three places: the panel's own state, the steps the host's player was told of, and the
// analytics log. That log outlives a single host, so tests compare a count taken before an action
// with one taken after it. Tests that press on the open panel first wait for it to come to rest,
// because a press during the slide could land elsewhere.
class StepsPanel : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite, so the data manager is ready before a host or
    // a saved class is built.
    static void SetUpTestSuite() { KTDataManager::initialize(); }

    static int events(const char *name)
    {
        // Counts the name with its quotes in the whole log file, so a longer name that merely
        // contains it does not match. A log that cannot be opened counts as zero. The figure
        // covers everything logged so far and means something only as a difference.
        QFile log(KTAnalytics::logPath());
        if (!log.open(QIODevice::ReadOnly))
            return 0;
        return int(log.readAll().count(QByteArray(QByteArray("\"") + name + '"')));
    }
    static const char *idiomName(QSize size) { return size == SceneWindow::kTablet ? "tablet" : "phone"; }

    // The rows on screen now, and those of them that show the highlight.
    static std::pair<QList<int>, QList<int>> shownAndHighlighted(const StepsMenuHost &f)
    {
        // Both lists follow the order of visibleCells(), and cells of another type are skipped.
        QList<int> shown, highlighted;
        for (KTTableViewCell *each : f.panel->tableView()->visibleCells()) {
            auto *cell = qobject_cast<KTStepsMenuCell *>(each);
            if (!cell)
                continue;
            shown.append(cell->row());
            // A row counts as highlighted when its flag is set and its background picture can be
            // seen too. Checking the flag alone would miss a highlight that is recorded but not
            // drawn.
            if (cell->isHighlighted() && cell->backgroundImageView() && cell->backgroundImageView()->isVisible())
                highlighted.append(cell->row());
        }
        return {shown, highlighted};
    }
};
}

// On a phone the player is turned, so the panel runs along the parent's height (568) and keeps
// a 34-point strip; a tablet places it as any side panel.
TEST_F(StepsPanel, RestsWithItsStripShowingAndOpensToItsPlaceOnEitherEdge)
{
    const struct {
        QSize size;
        int direction;
        // The closed and open positions lie one panel width or less apart. At the right edge of a
        // phone the open panel starts at 268 and, being 300 wide, ends at 568, while closed it
        // starts at 568 - 34 = 534. At the left edge 34 - 300 gives -266.
        int containerX;
        int closed, open;
    } cases[] = {
        {SceneWindow::kPhone, KTMenuViewController::RightEdge, 534, 534, 268},
        {SceneWindow::kPhone, KTMenuViewController::LeftEdge, -266, -266, 0},
        {SceneWindow::kTablet, KTMenuViewController::RightEdge, 990, 990, 724},
        {SceneWindow::kTablet, KTMenuViewController::LeftEdge, -300, -300, 0},
    };
    const auto recipe = savedClass(3);
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(idiomName(c.size)) + " direction " + std::to_string(c.direction));
        StepsMenuHost f(c.size, recipe);
        ASSERT_TRUE(f.isReady());
        // The start position and the edge are set before anchor(), and the limits are read after
        // it, so each case replaces the placement the host began with.
        f.container->setX(c.containerX);
        f.panel->setDirection(c.direction);
        f.panel->anchor(KTView(f.container));
        // Compared as an unordered pair, so this checks the two limits without saying which of
        // them is the open one; the slides below settle that.
        EXPECT_EQ(std::min(f.panel->minimumX(), f.panel->maximumX()), std::min(c.closed, c.open));
        EXPECT_EQ(std::max(f.panel->minimumX(), f.panel->maximumX()), std::max(c.closed, c.open));
        EXPECT_FALSE(f.panel->isShowing());

        f.panel->showMenu(true);
        EXPECT_TRUE(f.panel->isShowing()) << "at once, not when the slide ends";
        EXPECT_TRUE(f.settlesAt(c.open));
        f.panel->showMenu(false);
        EXPECT_FALSE(f.panel->isShowing());
        EXPECT_TRUE(f.settlesAt(c.closed));
    }
}

TEST_F(StepsPanel, ADragLetGoPastTheMiddleOpensItAndShortOfItClosesIt)
{
    const struct {
        QSize size;
        int direction;
        int containerX;
        // The right edge turns at the middle of its travel: 268 + (534 - 268) / 2 = 401 on a phone
        // and 724 + 133 = 857 on a tablet, and the turning point itself closes. The left edge uses
        // half the panel's width, 0 - 300 / 2 = -150, at both sizes, although a phone's closed
        // position is -266 and its travel is shorter.
        int releasedAt;
        bool opens;
    } cases[] = {
        // Right edge: opens below _min + (_max - _min) / 2.
        {SceneWindow::kPhone, KTMenuViewController::RightEdge, 534, 400, true},
        {SceneWindow::kPhone, KTMenuViewController::RightEdge, 534, 401, false},
        {SceneWindow::kTablet, KTMenuViewController::RightEdge, 990, 856, true},
        {SceneWindow::kTablet, KTMenuViewController::RightEdge, 990, 857, false},
        // Left edge: opens past _max - w / 2.
        {SceneWindow::kPhone, KTMenuViewController::LeftEdge, -266, -149, true},
        {SceneWindow::kPhone, KTMenuViewController::LeftEdge, -266, -150, false},
        {SceneWindow::kTablet, KTMenuViewController::LeftEdge, -300, -149, true},
        {SceneWindow::kTablet, KTMenuViewController::LeftEdge, -300, -150, false},
    };
    const auto recipe = savedClass(3);
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(idiomName(c.size)) + " released at " + std::to_string(c.releasedAt));
        StepsMenuHost f(c.size, recipe);
        ASSERT_TRUE(f.isReady());
        f.container->setX(c.containerX);
        f.panel->setDirection(c.direction);
        f.panel->anchor(KTView(f.container));
        // The pan takes a distance, not a position: from 534 to 400 it is -134.
        f.panel->onHandlePan(KTMenuHandle::PanState::Changed, c.releasedAt - f.x());
        // The cases sit one point either side of the turning point, so a panel that is off by one
        // here would make the verdict below meaningless.
        ASSERT_EQ(int(f.x()), c.releasedAt);
        f.panel->onHandlePan(KTMenuHandle::PanState::Ended, 0);
        EXPECT_EQ(f.panel->isShowing(), c.opens);
        const bool rightEdge = c.direction == KTMenuViewController::RightEdge;
        // Open is the smaller limit at the right edge and the larger one at the left, since the
        // panel slides in opposite directions.
        const int openX = rightEdge ? f.panel->minimumX() : f.panel->maximumX();
        const int closedX = rightEdge ? f.panel->maximumX() : f.panel->minimumX();
        EXPECT_TRUE(f.settlesAt(c.opens ? openX : closedX));
    }
}

// Through the turned player: the handle still takes taps, and a press outside the open panel
// closes it and still reaches what lies beneath.
TEST_F(StepsPanel, TheHandleTogglesItAndAPressOutsideClosesItWithoutBeingSwallowed)
{
    for (QSize size : {SceneWindow::kPhone, SceneWindow::kTablet}) {
        SCOPED_TRACE(idiomName(size));
        StepsMenuHost f(size, savedClass(4));
        ASSERT_TRUE(f.isReady());
        // Kept as a number before the first click, because the position changes once the panel
        // opens.
        const int closed = int(f.x());
        f.clickCentre(f.panel->handle());
        EXPECT_TRUE(f.panel->isShowing());
        // Stops the test if the panel is not at its open place, as the presses that follow depend
        // on where it lies.
        ASSERT_TRUE(f.settlesAt(f.panel->minimumX()));
        // The tap that opened the panel was taken by the handle and did not also reach the player.
        EXPECT_EQ(f.pressesBeneath(), 0);

        f.click(f.panel, QPointF(f.panel->width() / 2, 10));
        EXPECT_TRUE(f.panel->isShowing()) << "a press inside the panel is no miss";

        auto *beneath = findItem(f.screen, QStringLiteral("beneath"));
        ASSERT_TRUE(beneath);
        f.click(beneath, QPointF(40, 40));
        EXPECT_FALSE(f.panel->isShowing());
        EXPECT_EQ(f.pressesBeneath(), 1) << "the press went on to the player";
        EXPECT_TRUE(f.settlesAt(closed));

        // With the panel closed, a press outside goes through as before and must not open it
        // again.
        f.click(beneath, QPointF(40, 40));
        EXPECT_EQ(f.pressesBeneath(), 2);
        EXPECT_FALSE(f.panel->isShowing());
    }
}

// On a phone the finger moves along the screen's height to slide the turned panel.
TEST_F(StepsPanel, ADraggedHandleMovesThePanelAlongThePlayersOwnAxis)
{
    for (QSize size : {SceneWindow::kPhone, SceneWindow::kTablet}) {
        SCOPED_TRACE(idiomName(size));
        StepsMenuHost f(size, savedClass(4));
        ASSERT_TRUE(f.isReady());
        const int closed = int(f.x());
        const int open = f.panel->minimumX();
        // The order matters: the first drag starts from the closed panel and the second from the
        // open one it leaves behind. With the phone's 534 and 268, they end near 334 and 468, each
        // 67 points clear of the turning point at 401.
        for (const auto &[distance, opens] : {std::pair{-200, true}, std::pair{200, false}}) {
            KTMenuHandle *handle = f.panel->handle();
            QQuickItem *player = f.container->parentItem();
            // The distance is added in the player's coordinates and only then mapped to the scene.
            // On the turned phone player a move along its x axis thus becomes a move along the
            // screen's height, with no separate case for each size. The centre is worked out anew
            // for each drag, as the handle has moved.
            const QPointF centre = player->mapFromItem(handle, QPointF(handle->width() / 2, handle->height() / 2));
            const QPoint from = player->mapToScene(centre).toPoint();
            const QPoint to = player->mapToScene(centre + QPointF(distance, 0)).toPoint();
            QTest::mousePress(f.scenes.window(), Qt::LeftButton, {}, from);
            // Ten moves with a pause between them let events be handled on the way, as with a real
            // finger; a distance of 200 goes in steps of 20, and the tenth lands on the release
            // point.
            for (int step = 1; step <= 10; ++step) {
                QTest::qWait(16);
                QTest::mouseMove(f.scenes.window(), from + (to - from) * step / 10);
            }
            QTest::mouseRelease(f.scenes.window(), Qt::LeftButton, {}, to);
            EXPECT_EQ(f.panel->isShowing(), opens);
            EXPECT_TRUE(f.settlesAt(opens ? open : closed));
        }
    }
}

TEST_F(StepsPanel, AppearingShowsTheRecipeNameTurnsTheHandleAndCountsACardTap)
{
    // Read before the host exists, because building it makes the panel appear and that is what
    // logs the tap.
    const int taps = events("StepsCardTap");
    StepsMenuHost f(SceneWindow::kPhone, savedClass(2));
    ASSERT_TRUE(f.isReady());
    EXPECT_EQ(events("StepsCardTap"), taps + 1);
    EXPECT_EQ(f.panel->handle()->rotation(), -90);
    auto *name = findItem(f.panel, QStringLiteral("recipeName"));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->property("text").toString(), QStringLiteral("Roast chicken with lemon"));

    // A new recipe given to a panel already on screen must change the same label. The markup in
    // the name would vanish from view if it were read as rich text.
    f.panel->setRecipe(savedClass(QStringLiteral("Pea & mint <b>soup</b>"), {0, 1}, [](int) { return QString(); }));
    EXPECT_EQ(name->property("text").toString(), QStringLiteral("Pea & mint <b>soup</b>"));
    EXPECT_EQ(name->property("textFormat").toInt(), int(Qt::PlainText));
}

// The opening step (index 0, and anything below) has no number; server texts are shown as
// they are, never read as markup.
TEST_F(StepsPanel, RowsShowTheStepNumberAndItsTextAsPlainText)
{
    // The list gives the steps' own indexes, which differ from their rows: row 3 holds index 12,
    // so its number reads "12." and not "3.".
    const auto recipe = savedClass(QStringLiteral("Numbers"), {-1, 0, 1, 12}, [](int index) {
        return QStringLiteral("Whisk <i>eggs</i> & sugar #%1").arg(index);
    });
    StepsMenuHost f(SceneWindow::kTablet, recipe);
    ASSERT_TRUE(f.isReady());
    const struct {
        int row;
        const char *number;
        const char *text;
    } cases[] = {
        {0, "", "Whisk <i>eggs</i> & sugar #-1"},
        {1, "", "Whisk <i>eggs</i> & sugar #0"},
        {2, "1.", "Whisk <i>eggs</i> & sugar #1"},
        {3, "12.", "Whisk <i>eggs</i> & sugar #12"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row);
        KTStepsMenuCell *cell = f.cell(c.row);
        ASSERT_TRUE(cell);
        auto *number = findItem(cell, QStringLiteral("stepNumber"));
        auto *text = findItem(cell, QStringLiteral("stepText"));
        ASSERT_TRUE(number && text);
        EXPECT_EQ(number->property("text").toString(), QLatin1String(c.number));
        EXPECT_EQ(text->property("text").toString(), QLatin1String(c.text));
        EXPECT_EQ(text->property("textFormat").toInt(), int(Qt::PlainText));
    }
}

// "CompleteClass" once the second half is reached; a step equal to the count, or below zero,
// is no step at all: no count and no highlight moves.
TEST_F(StepsPanel, SelectingAStepPastTheMiddleCompletesTheClassAndStepsOutsideItAreIgnored)
{
    // One panel goes through all the cases in order, so each starts from the highlight the one
    // before it left.
    StepsMenuHost f(SceneWindow::kPhone, savedClass(10));
    ASSERT_TRUE(f.isReady());
    // With ten steps the second half begins after step 5: 5 is not past the middle, 6 is. Steps 10
    // and -1 leave the highlight on 9, where the case before them put it. Step 8 chosen twice in a
    // row counts twice, so the event follows each selection and is not limited to one per class.
    const struct {
        int step;
        bool completes;
        int highlightedAfter;
    } cases[] = {
        {0, false, 0}, {1, false, 1}, {5, false, 5}, {6, true, 6}, {7, true, 7}, {9, true, 9},
        {10, false, 9}, {-1, false, 9}, {3, false, 3}, {8, true, 8}, {8, true, 8}, {2, false, 2}, {4, false, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.step);
        const int before = events("CompleteClass");
        f.panel->selectStepInTableView(c.step);
        EXPECT_EQ(events("CompleteClass"), before + (c.completes ? 1 : 0));
        EXPECT_EQ(f.panel->oldStep(), c.highlightedAfter);
    }
}

// Rows leave the screen and their cells come back for other rows: wherever the list is scrolled,
// the highlight is on the selected step's row and nowhere else.
TEST_F(StepsPanel, ExactlyOneRowIsHighlightedWhereverTheListIsScrolled)
{
    StepsMenuHost f(SceneWindow::kPhone, savedClass(40));
    ASSERT_TRUE(f.isReady());
    f.panel->showMenu(true);
    KTTableView *table = f.panel->tableView();
    // The steps jump up and down the forty rows, so a selection is often made while its row, or
    // the one losing the highlight, is off screen.
    for (int step : {0, 3, 31, 1, 38, 20, 2}) {
        f.panel->selectStepInTableView(step);
        for (int top : {0, 12, 28, 39, 5}) {
            SCOPED_TRACE("step " + std::to_string(step) + ", list at row " + std::to_string(top));
            // Scrolls without animation, so the rows can be read straight after the call.
            table->scrollToRowAtIndexPath({0, top}, KTTableViewScrollPosition::Top, false);
            const auto [shown, highlighted] = shownAndHighlighted(f);
            // With no rows shown, both sides of the next comparison would be empty and it would
            // pass without proving anything.
            ASSERT_FALSE(shown.isEmpty());
            EXPECT_EQ(highlighted, shown.contains(step) ? QList<int>{step} : QList<int>{});
        }
    }
}

TEST_F(StepsPanel, ATappedRowBecomesThePlayersCurrentStepAndTheHighlightedOne)
{
    for (QSize size : {SceneWindow::kPhone, SceneWindow::kTablet}) {
        SCOPED_TRACE(idiomName(size));
        StepsMenuHost f(size, savedClass(6));
        ASSERT_TRUE(f.isReady());
        f.panel->showMenu(true);
        ASSERT_TRUE(f.settlesAt(f.panel->minimumX()));
        for (int row : {3, 5, 0}) {
            // Brings the row into view first, so that there is a cell to find and a place to tap.
            f.panel->tableView()->scrollToRowAtIndexPath({0, row}, KTTableViewScrollPosition::Middle, false);
            KTStepsMenuCell *cell = f.cell(row);
            ASSERT_TRUE(cell);
            f.clickCentre(cell);
            EXPECT_EQ(f.player.currentSteps.last(), std::make_pair(row, true));
            const auto [shown, highlighted] = shownAndHighlighted(f);
            EXPECT_EQ(highlighted, QList<int>{row});
            EXPECT_TRUE(f.panel->isShowing()) << "the panel stays open on the step picked";
        }
        // Three taps make three reports: opening the panel and scrolling the list tell the player
        // nothing, and no tap is reported twice.
        EXPECT_EQ(f.player.currentSteps.size(), 3);
    }
}

TEST_F(StepsPanel, ARowChosenFromTheKeyboardIsChosenAsByATap)
{
    StepsMenuHost f(SceneWindow::kTablet, savedClass(6));
    ASSERT_TRUE(f.isReady());
    f.panel->showMenu(true);
    ASSERT_TRUE(f.settlesAt(f.panel->minimumX()));
    KTStepsMenuCell *cell = f.cell(4);
    ASSERT_TRUE(cell);
    // Focus goes to the cell itself, so Return reaches it with no mouse press involved; the
    // results must then match those of a tap.
    cell->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(f.scenes.window(), Qt::Key_Return);
    ASSERT_EQ(f.player.currentSteps.size(), 1);
    EXPECT_EQ(f.player.currentSteps.first(), std::make_pair(4, true));
    EXPECT_EQ(f.panel->oldStep(), 4);
    EXPECT_TRUE(cell->isHighlighted());
}
