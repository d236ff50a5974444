/*
 * Drives a table view inside loaded scenes and checks which cell stands for which row, how a
 * section reloads, what taps and swipes do, and where scrolling comes to rest. A test changes the
 * table or sends pointer input to a ListScene, lets it render or waits for it, and then compares
 * the table's answers with what the scene's rows object recorded: fills, selections, deletions,
 * velocities and animation ends. Those records grow during a test, so a test that needs only the
 * newest entries takes their size before it acts. Model data has to change before the reload that
 * shows it.
 */
#include "ListFixture.h"
#include "presentation/KTMenuViewController.h"
#include "SceneWindow.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {
// googletest prints a std::string as readable text when a comparison fails, so strings are
// compared in this form.
std::string text(const QString &value)
{
    return value.toStdString();
}

// Every visible cell shows the row it stands for, and the last fill of each was for that row.
void expectCellsShowTheirRows(const ListScene &scene)
{
    const QList<KTTableViewCell *> cells = scene.table->visibleCells();
    // A fatal assertion leaves only this helper, so the calling test still goes on after an empty
    // table.
    ASSERT_FALSE(cells.isEmpty());
    for (KTTableViewCell *cell : cells) {
        EXPECT_EQ(text(ListScene::title(cell)), text(scene.expectedTitle(cell->indexPath())));
        // Cell to path and path to cell have to agree, otherwise a lookup by row could hand out a
        // cell that shows another one.
        EXPECT_EQ(scene.table->cellForRowAtIndexPath(cell->indexPath()), cell);
        // A reused cell has several entries in fills. Walking forward and overwriting keeps its
        // newest one.
        KTIndexPath lastFilled;
        for (const auto &fill : scene.rows.fills) {
            if (fill.cell == cell)
                lastFilled = fill.indexPath;
        }
        EXPECT_EQ(lastFilled, cell->indexPath());
    }
}

struct ReuseCase {
    const char *name;
    const char *scene;
    // This is also the length of one scroll step, so forty steps move the list by 40 * 44 = 1760
    // and the grid by 40 * 100 = 4000.
    qreal rowHeight; // of one line of cells
    bool viewReuses; // Qt 6.4's GridView makes a new delegate where ListView reuses one
};

class CellReuse : public ::testing::TestWithParam<ReuseCase>
{
};

TEST_P(CellReuse, AReusedCellIsFilledForItsNewRow)
{
    // One section of 300 rows makes a list of 13200 points, so the scroll of 1760 below stays far
    // from its end.
    ListScene scene(KTStoryboard::sceneUrl(QString::fromLatin1(GetParam().scene)), {SampleRows::titles(QStringLiteral("row "), 300)});
    ASSERT_TRUE(scene.isReady()) << text(scene.capture.errors());
    expectCellsShowTheirRows(scene);
    const QList<KTTableViewCell *> firstScreen = scene.table->visibleCells();
    // The paths are stored now because a reused cell answers indexPath() with its new row later.
    // The old pointers serve only as keys after the scroll, so a cell the view has destroyed in
    // the meantime is not dereferenced.
    QHash<KTTableViewCell *, KTIndexPath> firstRows;
    for (KTTableViewCell *cell : firstScreen)
        firstRows.insert(cell, cell->indexPath());

    // Far enough that none of the first rows is on screen any more, in steps the way a flick
    // passes through, so cells go back to the pool and come out again.
    for (int line = 1; line <= 40; ++line) {
        scene.table->setContentOffset(QPointF(0, line * GetParam().rowHeight));
        scene.render();
    }
    expectCellsShowTheirRows(scene);
    int reused = 0;
    for (KTTableViewCell *cell : scene.table->visibleCells()) {
        if (firstRows.contains(cell)) {
            ++reused;
            // The first rows have left the screen, so a cell that was there at the start must
            // stand for a different row by now.
            EXPECT_NE(firstRows.value(cell), cell->indexPath());
        }
    }
    // A view that makes new delegates may end with no reused cell at all, so only the fill checks
    // apply to it.
    if (GetParam().viewReuses) {
        EXPECT_GT(reused, 0) << "cells that left the screen are used again";
    }
    EXPECT_EQ(scene.table->cellForRowAtIndexPath({0, 0}), nullptr) << "a row off screen has no cell";
    QSet<KTTableViewCell *> distinct;
    // std::as_const keeps the range-for from detaching the Qt container.
    for (const auto &fill : std::as_const(scene.rows.fills))
        distinct.insert(fill.cell);
    if (GetParam().viewReuses) {
        // With 60 fills, for example, at most 29 different cells may have been used.
        EXPECT_LT(distinct.size(), scene.rows.fills.size() / 2) << "fewer cells were made than rows were shown";
    }
}

// The last argument names each case, so the tests end in /List and /Grid. googletest accepts only
// letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Views, CellReuse,
                         ::testing::Values(ReuseCase{"List", "KTListSampleList", 44, true}, ReuseCase{"Grid", "KTListSampleGrid", 100, false}),
                         [](const ::testing::TestParamInfo<ReuseCase> &info) { return std::string(info.param.name); });

// Three short sections whose nine rows are on screen together, so a test can look up cells in any
// of them without scrolling. googletest builds a new fixture for each test, so edits to the rows
// do not carry over.
class SectionedList : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so the tests can use the scene
    // without checking it again.
    void SetUp() override { ASSERT_TRUE(scene.isReady()) << text(scene.capture.errors()); }

    // The letter names the section and the number the original row, so a title such as "c2" still
    // tells where a row came from after others are removed.
    ListScene scene{KTStoryboard::sceneUrl(QStringLiteral("KTListSampleList")),
                    {SampleRows::titles(QStringLiteral("a"), 3), SampleRows::titles(QStringLiteral("b"), 3),
                     SampleRows::titles(QStringLiteral("c"), 3)}};
};

TEST_F(SectionedList, ReloadingASectionLeavesTheOtherSectionsCellsAlone)
{
    // Comparing cell pointers before and after shows whether a cell was kept, which equal titles
    // alone would not prove.
    QHash<KTIndexPath, KTTableViewCell *> before;
    QList<KTIndexPath> kept;
    for (int section : {0, 2}) {
        for (int row = 0; row < 3; ++row) {
            kept.append({section, row});
            before.insert({section, row}, scene.table->cellForRowAtIndexPath({section, row}));
            // Without this check, two failed lookups would compare equal below and pass as an
            // untouched cell.
            ASSERT_TRUE(before.value({section, row})) << section << "," << row;
        }
    }
    // The size marks where the new entries begin, and mid() below takes only those.
    const qsizetype fillsBefore = scene.rows.fills.size();
    // The section shrinks from three rows to two, so the reload has to drop a row as well as
    // refill the others. The data changes first because the reload reads it.
    scene.rows.sections[1] = QStringList{QStringLiteral("new b0"), QStringLiteral("new b1")};
    scene.table->reloadSection(1);
    scene.render();

    QList<KTIndexPath> filled;
    for (const auto &fill : scene.rows.fills.mid(fillsBefore))
        filled.append(fill.indexPath);
    // The whole list is compared, so an extra fill in section 0 or 2, a repeated one or a
    // different order fails too.
    EXPECT_EQ(filled, (QList<KTIndexPath>{{1, 0}, {1, 1}}));
    for (const KTIndexPath &path : std::as_const(kept)) {
        EXPECT_EQ(scene.table->cellForRowAtIndexPath(path), before.value(path)) << path.section << "," << path.row;
        EXPECT_EQ(text(ListScene::title(before.value(path))), text(scene.expectedTitle(path)));
    }
    EXPECT_EQ(scene.table->numberOfRowsInSection(1), 2);
    EXPECT_EQ(scene.table->cellForRowAtIndexPath({1, 2}), nullptr);
    expectCellsShowTheirRows(scene);

    const qsizetype fillsBeforeReload = scene.rows.fills.size();
    scene.table->reloadData();
    scene.render();
    // By now the sections hold 3 + 2 + 3 = 8 rows.
    EXPECT_EQ(scene.rows.fills.size() - fillsBeforeReload, 8) << "a full reload fills every row again";
    expectCellsShowTheirRows(scene);
}

TEST_F(SectionedList, SectionHeadersAndFootersFrameTheirRows)
{
    for (int section = 0; section < 3; ++section) {
        QQuickItem *header = findItem(scene.capture.root(), QStringLiteral("header%1").arg(section));
        QQuickItem *footer = findItem(scene.capture.root(), QStringLiteral("footer%1").arg(section));
        ASSERT_TRUE(header && footer) << section;
        EXPECT_EQ(text(header->property("text").toString()), text(QStringLiteral("Section %1").arg(section)));
        EXPECT_EQ(text(footer->property("text").toString()), text(QStringLiteral("End of %1").arg(section)));
        EXPECT_EQ(header->height(), 24);
        EXPECT_EQ(footer->height(), 24);
        // Headers, footers and cells can have different parents, so their own y values are not
        // comparable. Mapping each origin to the scene gives one common scale.
        const qreal firstRowTop = scene.table->cellForRowAtIndexPath({section, 0})->mapToScene({}).y();
        const KTTableViewCell *lastRow = scene.table->cellForRowAtIndexPath({section, 2});
        EXPECT_EQ(header->mapToScene({}).y() + 24, firstRowTop) << "the header is right above its rows";
        EXPECT_EQ(lastRow->mapToScene({}).y() + lastRow->height(), footer->mapToScene({}).y()) << "the footer right below";
    }
}

TEST_F(SectionedList, ATapSelectsItsRowAndASwipeDeletesExactlyThatRow)
{
    scene.click(scene.centreOf({1, 1}));
    EXPECT_EQ(scene.rows.selected, (QList<KTIndexPath>{KTIndexPath{1, 1}}));
    EXPECT_EQ(scene.table->indexPathForSelectedRow(), (KTIndexPath{1, 1}));
    EXPECT_TRUE(scene.table->cellForRowAtIndexPath({1, 1})->isSelected());

    // The first row of a section cannot be edited, so a swipe on it reveals nothing.
    const QPointF first = scene.centreOf({2, 0});
    // The finger moves 100 points to the left and ends on the row's centre.
    scene.drag(first + QPointF(100, 0), first);
    EXPECT_EQ(scene.table->cellForRowAtIndexPath({2, 0})->swipeOffset(), 0);

    const QPointF target = scene.centreOf({2, 1});
    // This is a swipe of 120 points to the left, from 100 right of the centre to 20 left of it.
    scene.drag(target + QPointF(100, 0), target - QPointF(20, 0));
    KTTableViewCell *swiped = scene.table->cellForRowAtIndexPath({2, 1});
    // The offset is negative because the content moves left, and it settles at exactly the width
    // of the delete area rather than where the finger let go.
    EXPECT_EQ(swiped->swipeOffset(), -swiped->deleteWidth()) << "it rests open on the delete area";
    EXPECT_TRUE(scene.rows.deleted.isEmpty()) << "revealing is not deleting";
    // The one entry is still the tap on row 1 of section 1.
    EXPECT_EQ(scene.rows.selected.size(), 1) << "a swipe selects nothing";

    // The point lies 10 points inside the right edge, on the uncovered delete area. It is taken in
    // the cell's coordinates and mapped, since click() works in the scene's.
    scene.click(swiped->mapToScene(QPointF(swiped->width() - 10, swiped->height() / 2)));
    EXPECT_EQ(scene.rows.deleted, (QList<KTIndexPath>{KTIndexPath{2, 1}}));
    scene.render();
    EXPECT_EQ(scene.table->numberOfRowsInSection(2), 2);
    // With c1 gone, c2 moves up from row 2 to row 1.
    EXPECT_EQ(text(ListScene::title(scene.table->cellForRowAtIndexPath({2, 1}))), "c2");
    EXPECT_EQ(text(ListScene::title(scene.table->cellForRowAtIndexPath({1, 2}))), "b2") << "the section before is untouched";
    // A cell that was open may now serve another row, so the offset is checked on every visible
    // cell and not only at the deleted path.
    for (KTTableViewCell *cell : scene.table->visibleCells())
        EXPECT_EQ(cell->swipeOffset(), 0) << "no cell stays open";
    expectCellsShowTheirRows(scene);
}

TEST_F(SectionedList, ATapBesideAnOpenDeleteAreaClosesIt)
{
    const QPointF target = scene.centreOf({0, 2});
    scene.drag(target + QPointF(100, 0), target - QPointF(20, 0));
    // The row must be open first, or the check for a closed row after the tap would pass without
    // proving anything.
    ASSERT_LT(scene.table->cellForRowAtIndexPath({0, 2})->swipeOffset(), 0);
    // The tap lands 100 points left of the centre, on the row's content and away from the delete
    // area at the right.
    scene.click(target - QPointF(100, 0));
    EXPECT_EQ(scene.table->cellForRowAtIndexPath({0, 2})->swipeOffset(), 0);
    EXPECT_TRUE(scene.rows.deleted.isEmpty());
    // The tap is used up by closing the row and does not select it as well.
    EXPECT_TRUE(scene.rows.selected.isEmpty());
}
} // namespace

namespace {
// One section of 200 rows of 44 points under a header of 40 (and section labels of no height): the content is 8840 points high, so in a view 568 high the offset runs from 0 to 8272.
constexpr qreal kLastOffset = 40 + 200 * 44 - 568;

class Scrolling : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(scene.isReady()) << text(scene.capture.errors()); }

    // This is the view's raw position, which here stays 40 below the table's contentOffset().
    qreal contentY() const { return scene.list()->property("contentY").toReal(); }

    // Row n starts at content offset 40 + n * 44 in this fixture, and the expected offsets in the
    // tests below build on that.
    ListScene scene{KTStoryboard::sceneUrl(QStringLiteral("KTListSampleList")), {SampleRows::titles(QStringLiteral("row "), 200)}, 0};
};

TEST_F(Scrolling, TheContentOffsetCountsFromTheStartOfTheContent)
{
    EXPECT_EQ(scene.table->contentOffset(), QPointF(0, 0));
    EXPECT_EQ(contentY(), -40) << "the header puts the view's own origin above zero";
    EXPECT_EQ(scene.table->maximumContentOffset(), QPointF(0, kLastOffset));

    scene.table->setContentOffset(QPointF(0, 440));
    EXPECT_EQ(scene.table->contentOffset(), QPointF(0, 440));
    // The header's 40 is subtracted: content offset 440 is 440 - 40 = 400 for the view.
    EXPECT_EQ(contentY(), 400);
    scene.render();
    // In the view's own coordinates row 9 spans 396 to 440, so at 400 it is cut by the top edge
    // but still the first one visible.
    EXPECT_EQ(scene.table->visibleCells().first()->indexPath(), (KTIndexPath{0, 9})) << "row 10 starts at 440";

    scene.table->setContentOffset(QPointF(0, 1000), true);
    EXPECT_EQ(scene.table->contentOffset(), QPointF(0, 440)) << "an animated move starts from where the list is";
    ASSERT_TRUE(QTest::qWaitFor([&] { return scene.rows.scrollingAnimationsEnded > 0; }, 2000));
    EXPECT_EQ(scene.table->contentOffset(), QPointF(0, 1000));
    // The wait above ends at the first notification. This pause leaves time for a second one,
    // which the exact count would catch.
    QTest::qWait(50);
    EXPECT_EQ(scene.rows.scrollingAnimationsEnded, 1);

    scene.table->scrollToRowAtIndexPath({0, 100}, KTTableViewScrollPosition::Top, false);
    // Row 100 starts at 4440, well before the last offset of 8272, so the position is not clamped.
    EXPECT_EQ(scene.table->contentOffset(), QPointF(0, 40 + 100 * 44));
}

struct FlickCase {
    const char *name;
    qreal startOffset;
    qreal viewVelocity;                 // pixels per second, as the view reports it
    // When empty, the delegate leaves the proposed target as it is.
    std::optional<qreal> replacement;   // the delegate's own target
    qreal reportedVelocity;             // points per millisecond
    // When empty, the proposal is not compared for this case.
    std::optional<qreal> proposedTarget;
    qreal restingOffset;
    // This is 0 when the target equals the release point, or when the delegate stops the list
    // itself.
    int decelerationsEnded;
    std::optional<qreal> stopAndScrollTo; // the delegate stops the list and animates there itself
};

// Scrolling already derives from ::testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class FlickTargets : public Scrolling, public ::testing::WithParamInterface<FlickCase>
{
};

TEST_P(FlickTargets, TheDelegateHearsTheVelocityAndChoosesWhereTheListStops)
{
    const FlickCase &c = GetParam();
    scene.table->setContentOffset(QPointF(0, c.startOffset));
    scene.render();
    ASSERT_EQ(scene.table->contentOffset(), QPointF(0, c.startOffset));
    // The delegate is asked during dragDidEnd(), so its answers have to be in place before that
    // call.
    if (c.replacement)
        scene.rows.replacementTarget = QPointF(0, *c.replacement);
    if (c.stopAndScrollTo)
        scene.rows.stopAndScrollTo = QPointF(0, *c.stopAndScrollTo);

    // Ending the drag directly gives an exact velocity: -2000 pixels per second must arrive as
    // -2.0, which a simulated finger could not guarantee.
    scene.table->dragDidEnd(QPointF(0, c.viewVelocity));
    ASSERT_EQ(scene.rows.velocities.size(), 1);
    EXPECT_DOUBLE_EQ(scene.rows.velocities.first().y(), c.reportedVelocity);
    EXPECT_EQ(scene.rows.velocities.first().x(), 0);
    if (c.proposedTarget) {
        EXPECT_DOUBLE_EQ(scene.rows.proposedTargets.first().y(), *c.proposedTarget);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return !scene.table->isDecelerating(); }, 3000));
    // A list that was stopped is no longer decelerating, so the wait above can return at once.
    // This one gives the delegate's own animation time to finish and would reveal any later drift.
    QTest::qWait(400);
    EXPECT_EQ(scene.table->contentOffset(), QPointF(0, c.restingOffset));
    EXPECT_EQ(scene.rows.decelerationsEnded, c.decelerationsEnded);
}

// At the top the clamped target 0 is already the position, so no deceleration ends. Near the end
// the list runs from 8222 to 8272 and one does. The target 900 lies behind a release at 1000 with
// a forward velocity, and the list must still go back to it.
INSTANTIATE_TEST_SUITE_P(
    Cases, FlickTargets,
    ::testing::Values(
        // The velocity is the view's pixels per second over 1000; the proposal is clamped to the content.
        FlickCase{"TowardsTheStartFromTheTop", 0, -2000, std::nullopt, -2.0, 0.0, 0, 0, std::nullopt},
        FlickCase{"TowardsTheEndNearTheEnd", kLastOffset - 50, 2000, std::nullopt, 2.0, kLastOffset, kLastOffset, 1, std::nullopt},
        FlickCase{"ReplacedTargetIsWhereItStops", 1000, 1500, 1320.0, 1.5, std::nullopt, 1320, 1, std::nullopt},
        FlickCase{"ReplacedBehindTheRelease", 1000, 2500, 900.0, 2.5, std::nullopt, 900, 1, std::nullopt},
        FlickCase{"TargetAtTheReleaseStopsAtOnce", 1000, 800, 1000.0, 0.8, std::nullopt, 1000, 0, std::nullopt},
        FlickCase{"StoppedThenScrolledByTheDelegate", 1000, 800, std::nullopt, 0.8, std::nullopt, 1060, 0, 1060.0}),
    [](const ::testing::TestParamInfo<FlickCase> &info) { return std::string(info.param.name); });

TEST_F(Scrolling, AFingerFlickEndsAtTheTargetTheDelegateChose)
{
    // The finger covers only 300 points, so the list has to travel on after the release to reach
    // 440, and one deceleration must end there.
    scene.rows.replacementTarget = QPointF(0, 440);
    scene.drag(QPointF(160, 450), QPointF(160, 150), 10, 5);
    EXPECT_EQ(scene.rows.dragsBegun, 1);
    ASSERT_EQ(scene.rows.velocities.size(), 1);
    EXPECT_GT(scene.rows.velocities.first().y(), 0) << "moving the content up scrolls towards the end";
    EXPECT_GT(scene.rows.proposedTargets.first().y(), 300) << "the view would have flicked on past the finger";
    ASSERT_TRUE(QTest::qWaitFor([&] { return scene.rows.decelerationsEnded == 1; }, 3000));
    EXPECT_EQ(scene.table->contentOffset(), QPointF(0, 440));
    QTest::qWait(100);
    EXPECT_EQ(scene.table->contentOffset(), QPointF(0, 440)) << "the view's own flick does not carry it on";
    EXPECT_EQ(scene.rows.decelerationsEnded, 1);
}
} // namespace

namespace {
TEST(GalleryLists, ShowsItsSectionsAndCellsAndSlidesItsPanelIn)
{
    ListScene scene(KTStoryboard::kitSceneUrl(QStringLiteral("gallery/KTGalleryLists")),
                    {{QStringLiteral("Vegetable Curry")},
                     {QStringLiteral("Roast Chicken"), QStringLiteral("Fish Tacos"), QStringLiteral("Mushroom Risotto")}});
    ASSERT_TRUE(scene.isReady()) << text(scene.capture.errors());
    // One row in the first section and three in the second make four cells.
    EXPECT_EQ(scene.table->visibleCells().size(), 4);
    const QImage list = scene.capture.save(QStringLiteral("gallery-lists"));
    // An evenly coloured, empty picture would have no pixel unlike its corner.
    EXPECT_GT(pixelsUnlikeTheCorner(list), 5000);

    auto *panel = scene.capture.root()->findChild<KTMenuViewController *>(QStringLiteral("galleryPanel"));
    ASSERT_TRUE(panel);
    ASSERT_TRUE(panel->handle());
    // The click needs scene coordinates, so a point inside the handle is mapped out of it.
    const QPointF handle = panel->handle()->mapToScene(QPointF(10, 40));
    scene.click(handle);
    EXPECT_TRUE(panel->isShowing());
    // isShowing() is already true while the panel slides, so the picture has to wait until x
    // reaches 0.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->x() == 0; }, 2000));
    scene.capture.save(QStringLiteral("gallery-lists-panel"));
}
} // namespace
