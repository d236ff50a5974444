// The main screen with recipes from the store: lists given before and after it shows, the
// featured list's selection, tracking and flicks, the grid's search, the detail and player
// calls, and the download queue panel.
#include "MainScreenFixture.h"

#include "presentation/KTStoryboardSegue.h"
#include "core/KTDataManager.h"
#include "server/KTServerDataManager.h"
#include "platform/KTAnalytics.h"
#include "platform/KTDispatch.h"
#include "platform/KTNotificationCenter.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {
using Recipes = KTMainViewController::Recipes;

// Drives KTMainViewController inside a MainScreenWindow, through its setters and delegate methods
// or through window events, and reads back its mode, lists, selection and table offsets. The tests
// share one store and one held download queue, so they save recipes under names of their own.
// Search answers arrive on the main queue, which a test must run before it reads the grid. Layout,
// scrolls and delays need the event loop, so a test settles or waits before it checks them.
class MainScreen : public ::testing::Test
{
protected:
    // Runs once before the suite's first test. The store has to be open before a test saves
    // recipes, and the hold keeps a queued class in the queue until the test cancels it.
    static void SetUpTestSuite()
    {
        KTDataManager::initialize();
        // The cards ask for their files; no service answers here, so the queue only holds them.
        KTServerDataManager::holdDownloads(true);
    }

    // Types into the search box as a person does, and waits for the grid to take the answer.
    static void search(MainScreenWindow &screen, const QString &text)
    {
        // Setting the text does not count as an edit here, so the change handler is called by hand
        // to ask for the search.
        screen.main->searchBox()->setProperty("text", text);
        screen.main->_onSearchBoxChange();
        // The answer has to be applied before the window settles, or the layout would still be
        // that of the old grid.
        waitForSearches();
        screen.settle();
    }
    // Every search asked for so far has been answered on the main queue.
    static void waitForSearches() { ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle(std::chrono::seconds(10))); }
    // Counts the quoted event name in the whole analytics log, with 0 when the log cannot be
    // opened. Taps logged by earlier tests are included, so a caller compares two counts instead
    // of expecting a fixed one.
    static int menuTaps()
    {
        QFile log(KTAnalytics::logPath());
        if (!log.open(QIODevice::ReadOnly))
            return 0;
        return int(log.readAll().count("\"MenuTap\""));
    }
};
}

TEST_F(MainScreen, ListsGivenBeforeItShowsAreAppliedOnceItAppearsOnlyTheLastOne)
{
    const Recipes week = savedRecipes(QStringLiteral("Deferred week"), 3);
    const Recipes library = savedRecipes(QStringLiteral("Deferred library"), 4);
    // Each case gives two lists to a screen that has not appeared and names what must remain. The
    // lists differ in length, so a mix-up shows in the row counts: three featured recipes followed
    // by a library of four must end with no featured rows and four grid rows.
    const struct {
        const char *what;
        std::function<void(KTMainViewController &)> give;
        KTMainViewController::Mode mode;
        Recipes featured, grid;
    } cases[] = {
        {"featured, then the library", [&](KTMainViewController &m) { m.setFeatured(week); m.setRecipes(library); },
         KTMainViewController::Library, {}, library},
        {"downloads, then featured", [&](KTMainViewController &m) { m.setDownloads(library); m.setFeatured(week); },
         KTMainViewController::Featured, week, {}},
        {"the library, then downloads", [&](KTMainViewController &m) { m.setRecipes(week); m.setDownloads(library); },
         KTMainViewController::Downloads, {}, library},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A new window for each case, because the lists are held back only until the screen's
        // first appearance.
        MainScreenWindow screen;
        ASSERT_TRUE(screen.main);
        c.give(*screen.main);
        EXPECT_TRUE(screen.main->featured().isEmpty()) << "nothing shows before the screen appears";
        screen.show();
        EXPECT_EQ(screen.main->mode(), c.mode);
        EXPECT_EQ(screen.main->featured(), c.featured);
        EXPECT_EQ(screen.main->filteredRecipes(), c.grid);
        // The tables are asked as well as the controller, since a list can change without its
        // table having been reloaded.
        EXPECT_EQ(screen.featuredTable()->numberOfRowsInSection(0), c.featured.size());
        EXPECT_EQ(screen.recipesTable()->numberOfRowsInSection(0), c.grid.size());
    }
}

TEST_F(MainScreen, TheFirstCardIsSelectedAndAnEmptyMenuSaysNoClasses)
{
    const Recipes week = savedRecipes(QStringLiteral("First card"), 5);
    MainScreenWindow screen;
    screen.show();
    // An empty list given to a visible screen leaves no selected cell, so the title cannot come
    // from a recipe.
    screen.main->setFeatured({});
    EXPECT_EQ(screen.main->featuredTitle(), QStringLiteral("No Classes"));
    EXPECT_FALSE(screen.main->selectedCell());

    screen.main->setFeatured(week);
    screen.settle();
    // No tap was made: giving the list is enough to select card 0 once its cell is laid out.
    ASSERT_TRUE(screen.main->selectedCell());
    EXPECT_EQ(screen.main->selectedIndex(), 0);
    EXPECT_TRUE(screen.featuredCell(0)->isActive());
    EXPECT_FALSE(screen.featuredCell(1)->isActive());
    EXPECT_EQ(screen.main->featuredTitle(), QStringLiteral("First card 0"));
    // One 249-wide card in a 320-wide frame: 71 / 2 = 35.5, cut to 35.
    EXPECT_EQ(screen.main->featuredInset(), 35);
}

TEST_F(MainScreen, TheSameListDoesNothingAndAnEqualOneKeepsThePlaceRefreshingTheNeighbours)
{
    const Recipes two = savedRecipes(QStringLiteral("Equal list"), 2);
    const Recipes other = savedRecipes(QStringLiteral("Equal other"), 1);
    MainScreenWindow screen;
    screen.show();
    screen.main->setFeatured(two);
    screen.settle();
    // A tap on a card that is not selected selects it and scrolls to it. Card 1 is the last of
    // two, so it rests at the greatest offset the table allows.
    screen.main->didSelectRowAtIndexPath(screen.featuredTable(), {0, 1});
    ASSERT_TRUE(screen.waitForFeaturedOffset(screen.featuredTable()->maximumContentOffset().x()));
    EXPECT_EQ(screen.main->selectedIndex(), 1);
    const qreal offset = screen.featuredOffset();
    // The cell's address is kept to tell a refresh from a reload: the later checks expect this
    // very cell to stay selected.
    auto *selected = screen.main->selectedCell();

    screen.main->setFeatured(screen.main->featured());
    EXPECT_EQ(screen.main->selectedCell(), selected) << "the same list: nothing happens";

    // The new list has the same length and the same recipe in the selected row 1. Row 0 alone
    // differs, so the refresh can be seen there while the selection and the offset must not move.
    const Recipes equal{other.first(), two.at(1)};
    screen.main->setFeatured(equal);
    screen.settle();
    EXPECT_EQ(screen.main->selectedCell(), selected) << "the selection is kept";
    EXPECT_DOUBLE_EQ(screen.featuredOffset(), offset) << "and so is the place";
    ASSERT_TRUE(screen.featuredCell(0));
    EXPECT_EQ(screen.featuredCell(0)->recipe(), other.first()) << "the neighbour shows the new list's recipe";
}

TEST_F(MainScreen, AFlickEndsOnTheCardItsSpeedChoosesAtMostTwoAway)
{
    const Recipes twenty = savedRecipes(QStringLiteral("Flick"), 20);
    MainScreenWindow screen;
    screen.show();
    screen.main->setFeatured(twenty);
    screen.settle();
    KTTableView *table = screen.featuredTable();

    // Card 3, picked as a tap picks an off-screen card: the scroll goes by its index.
    screen.main->setSelectedRecipe(twenty.at(3));
    // Card 3 centred: 35 + 3 × 249 − (320 − 249) / 2 = 746.5.
    ASSERT_TRUE(screen.waitForFeaturedOffset(746.5));
    // The offset is reached before the selection is certain, because the card needs a cell before
    // it can become the selected one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.main->selectedIndex() == 3; }, 2000)) << "selected once laid out";

    const qreal contentEnd = table->contentSize().width() - table->view()->width();
    // The targets subtract 35.5, half the width a 249 card leaves free in 320. At velocity 10, 6.5
    // cards are rounded and capped at two, so card 3 leads to card 5 at 1244.5; at velocity 2, 1.3
    // cards become one, card 4 at 995.5 + 0 × 249 plus 0.
    const struct {
        const char *what;
        qreal velocity;
        qreal target;
    } cases[] = {
        {"fast forward: two cards", 10, 35 + 5 * 249 - 35.5},
        {"1.3 cards: one", 2, 35 + 4 * 249 - 35.5},
        {"fast back: two cards", -10, 35 + 1 * 249 - 35.5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The start of the drag has to be reported before its end, since the two-card limit counts
        // from the card where the drag began. The table does not move between cases, so each one
        // starts from card 3.
        screen.main->scrollViewWillBeginDragging(table);
        // A value no card can have, so a target left unwritten would fail the comparison.
        QPointF target(-1, -1);
        screen.main->scrollViewWillEndDragging(table, QPointF(c.velocity, 0), &target);
        EXPECT_DOUBLE_EQ(target.x(), c.target);
    }
    EXPECT_GT(contentEnd, 0);

    // Let go near the start card: the list stops at once and slides back to it over 0.25 s.
    table->setContentOffset(QPointF(800, 0));
    // 960 / 249 is 3.86, cut to 3. The offset grew from 746.5, so the backward bias does not
    // apply.
    EXPECT_EQ(screen.main->selectedIndex(), 3) << "tracking: (800 + 160) / 249";
    screen.main->scrollViewWillBeginDragging(table);
    QPointF target;
    // 0.5 × 0.65 = 0.325 rounds to no card, so the drag ends on card 3, the card it began on.
    screen.main->scrollViewWillEndDragging(table, QPointF(0.5, 0), &target);
    EXPECT_DOUBLE_EQ(target.x(), 800) << "the deceleration ends where it is";
    EXPECT_TRUE(screen.waitForFeaturedOffset(746.5, 600));
}

TEST_F(MainScreen, AFingerDraggingTheCardsSelectsTheCentredOneAndSettlesThereWhenLetGoStill)
{
    const Recipes ten = savedRecipes(QStringLiteral("Drag"), 10);
    MainScreenWindow screen;
    screen.show();
    screen.main->setFeatured(ten);
    screen.settle();
    QQuickWindow *window = screen.window.window();
    QQuickItem *list = screen.featuredTable()->view();
    // The press lands near the right edge to leave room for a 300-pixel drag to the left.
    const QPoint from = list->mapToScene(QPointF(list->width() * 0.9, list->height() / 2)).toPoint();
    const QPoint to = from - QPoint(300, 0);

    QTest::mousePress(window, Qt::LeftButton, {}, from);
    // Twelve moves of 25 pixels with pauses between them let the list follow the pointer and track
    // the cards along the way, instead of seeing a single jump.
    for (int step = 1; step <= 12; ++step) {
        QTest::qWait(10);
        QTest::mouseMove(window, from + (to - from) * step / 12, 10);
    }
    // After about 300 pixels the centre is near 460, and 460 / 249 is 1.8, so card 1 is tracked
    // before the button is released.
    EXPECT_EQ(screen.main->selectedIndex(), 1) << "the card under the centre, tracked while dragging";
    EXPECT_EQ(screen.main->featuredTitle(), QStringLiteral("Drag 1"));
    // Holding the pointer still lets the drag's speed die away, so the release is not taken as a
    // flick to a further card.
    QTest::qWait(150);
    QTest::mouseRelease(window, Qt::LeftButton, {}, to);
    // Card 1 centred is at 248.5, so the list slides back from where the drag left it.
    EXPECT_TRUE(screen.waitForFeaturedOffset(35 + 249 - 35.5)) << screen.featuredOffset();
    EXPECT_EQ(screen.main->selectedIndex(), 1);
    EXPECT_TRUE(screen.featuredCell(1)->isActive());
    EXPECT_FALSE(screen.featuredCell(0)->isActive());
}

TEST_F(MainScreen, FlicksAndTrackingOnAnEmptyListDoNothing)
{
    MainScreenWindow screen;
    screen.show();
    screen.main->setFeatured({});
    KTTableView *table = screen.featuredTable();
    screen.main->scrollViewDidScroll(table);
    screen.main->scrollViewWillBeginDragging(table);
    // The target starts at an arbitrary 12. With no cards there is nowhere to go, so even a fast
    // flick must leave it as it was.
    QPointF target(12, 0);
    screen.main->scrollViewWillEndDragging(table, QPointF(10, 0), &target);
    EXPECT_EQ(target, QPointF(12, 0));
    EXPECT_FALSE(screen.main->selectedCell());
}

TEST_F(MainScreen, TheLastCardRestsAtTheEndOfTheContentOnBothIdioms)
{
    const Recipes eight = savedRecipes(QStringLiteral("End"), 8);
    for (KTIdiom idiom : {KTIdiom::Phone, KTIdiom::Tablet}) {
        MainScreenWindow screen(idiom);
        screen.show();
        screen.main->setFeatured(eight);
        screen.settle();
        KTTableView *table = screen.featuredTable();
        // Card 6 is the last but one, which still has room to be centred and leaves one card to
        // flick to.
        screen.main->setSelectedRecipe(eight.at(6));
        const int width = screen.main->featuredCardWidth();
        ASSERT_TRUE(screen.waitForFeaturedOffset(screen.main->featuredInset() + 6 * width - (table->view()->width() - width) / 2));
        screen.main->scrollViewWillBeginDragging(table);
        QPointF target;
        // 3 × 0.65 = 1.95 rounds to two cards, which would be card 8; the list ends at card 7.
        screen.main->scrollViewWillEndDragging(table, QPointF(3, 0), &target);
        // On the phone, centring card 7 would need 35 + 7 × 249 − 35.5 = 1742.5, but the content
        // of 2062 ends at 1742 in a 320-wide frame, so the end is the target.
        EXPECT_DOUBLE_EQ(target.x(), table->contentSize().width() - table->view()->width());
        screen.main->setSelectedRecipe(nullptr);
    }
}

TEST_F(MainScreen, SearchNarrowsTheLibraryAndEveryWayBackRestoresIt)
{
    savedRecipes(QStringLiteral("Rhubarb"), 2);
    MainScreenWindow screen;
    screen.show();
    // The search button opens the library through the main menu.
    screen.main->_onSearchButtonPress();
    screen.settle();
    // Read from the store after the save, because the library also holds whatever recipes other
    // tests have saved.
    const Recipes library = KTRecipe::all();
    EXPECT_EQ(screen.main->mode(), KTMainViewController::Library);
    EXPECT_EQ(screen.main->filteredRecipes(), library);
    ASSERT_TRUE(screen.main->searchBox()) << "the box is made when the library shows";

    // Typed: each key is an edit, and the answer to the last one narrows the grid.
    ASSERT_TRUE(screen.main->searchBox()->hasActiveFocus()) << "the search button gives the box the keyboard";
    for (const QChar key : QStringLiteral("rhubarb"))
        QTest::keyClick(screen.window.window(), key.toLatin1());
    waitForSearches();
    EXPECT_EQ(screen.main->searchText(), QStringLiteral("rhubarb"));
    ASSERT_EQ(screen.main->filteredRecipes().size(), 2);
    EXPECT_EQ(screen.recipesTable()->numberOfRowsInSection(0), 2);

    // Each way back starts from a grid narrowed to two recipes and must end with an empty search
    // text and the whole library. A text of spaces counts as no search.
    const struct {
        const char *what;
        std::function<void()> restore;
    } ways[] = {
        {"spaces only", [&] { search(screen, QStringLiteral("   ")); }},
        {"the clear button", [&] { screen.main->_onSearchClearPress(true); }},
        {"the search button with the library shown", [&] { screen.main->_onSearchButtonPress(); }},
        {"the same library set again", [&] { screen.main->setRecipes(screen.main->recipes()); }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.what);
        search(screen, QStringLiteral("rhubarb"));
        // Without a narrowed grid at this point, the restored library below would prove nothing.
        ASSERT_EQ(screen.main->filteredRecipes().size(), 2);
        way.restore();
        screen.settle();
        EXPECT_EQ(screen.main->searchText(), QString());
        EXPECT_EQ(screen.main->filteredRecipes(), library);
        // The table's own row count shows that it was reloaded, not just that the controller's
        // list changed.
        EXPECT_EQ(screen.recipesTable()->numberOfRowsInSection(0), library.size()) << "the grid heard of it";
    }
}

TEST_F(MainScreen, AnAnswerTakesTheGridBackToItsStartWithoutTakingTheKeyboard)
{
    const Recipes plums = savedRecipes(QStringLiteral("Plum"), 12);
    MainScreenWindow screen;
    screen.show();
    screen.main->setRecipes(plums);
    screen.settle();
    // The grid is moved away from its start first, so that its return to 0 can be seen.
    screen.recipesTable()->setContentOffset(QPointF(200, 0));
    ASSERT_EQ(screen.recipesTable()->contentOffset().x(), 200);
    screen.main->searchBox()->forceActiveFocus();
    ASSERT_TRUE(screen.main->searchBox()->hasActiveFocus());

    search(screen, QStringLiteral("plum 1"));
    // The names run from Plum 0 to Plum 11, and the lower-case text matches them, so the digit 1
    // finds three.
    EXPECT_EQ(screen.main->filteredRecipes().size(), 3) << "Plum 1, 10 and 11";
    EXPECT_EQ(screen.recipesTable()->contentOffset().x(), 0);
    EXPECT_TRUE(screen.main->searchBox()->hasActiveFocus()) << "still typing";
}

TEST_F(MainScreen, AnAnswerWithAsManyResultsRefreshesEveryLiveCellAndATapOpensWhatTheGridShows)
{
    const Recipes tarts = savedRecipes(QStringLiteral("Tart"), 8);
    MainScreenWindow screen;
    screen.show();
    // Stands in for the detail view and records the recipes and frames it is given.
    RecordingDetail detail;
    screen.main->setRecipeDetail(&detail);
    screen.main->setRecipes(tarts);
    screen.settle();
    search(screen, QStringLiteral("tart"));
    const Recipes answer = screen.main->filteredRecipes();
    ASSERT_EQ(answer.size(), tarts.size());

    // The library in the other order: the same search answers as many, in its own order.
    Recipes reversed(answer.crbegin(), answer.crend());
    // The grid now shows the tarts back to front, so every live cell holds a recipe that the next
    // answer has to replace.
    screen.main->setRecipes(reversed);
    screen.settle();
    KTRecipeViewCell *first = screen.recipeCell(0);
    search(screen, QStringLiteral("tart"));
    EXPECT_EQ(screen.main->filteredRecipes(), answer);
    // The same cell object in row 0 means the table kept its cells and the new recipes were put
    // into them.
    EXPECT_EQ(screen.recipeCell(0), first) << "no reload";
    int live = 0;
    for (int row = 0; row < answer.size(); ++row) {
        // Rows out of view may have no cell, so the loop checks those that exist and counts them.
        if (auto *cell = screen.recipeCell(row)) {
            ++live;
            EXPECT_EQ(cell->recipe(), answer.at(row)) << row;
        }
    }
    // Guards the loop above: with no more cells than that count, a refresh limited to the
    // neighbours would pass as well.
    EXPECT_GT(live, KTFeaturedScrollMath::phone().refreshedCells) << "more cells than the in-place refresh count";

    // Row 5 tells the two orders apart: in the reversed list it held the answer's recipe 2, so a
    // tap read from the old list would open the wrong one.
    screen.main->didSelectRowAtIndexPath(screen.recipesTable(), {0, 5});
    ASSERT_EQ(detail.recipes.size(), 1);
    EXPECT_EQ(detail.recipes.first(), answer.at(5));
    EXPECT_FALSE(detail.frames.first().isNull()) << "the picture grows from the cell";
}

TEST_F(MainScreen, AnAnswerForATextTheBoxNoLongerHoldsIsDropped)
{
    // Five recipes with a single Sorrel: if the pending answer were applied, the grid would shrink
    // and no longer equal the library.
    const Recipes library = savedRecipes(QStringLiteral("Stale"), 4) + savedRecipes(QStringLiteral("Sorrel"), 1);
    const struct {
        const char *what;
        std::function<void(MainScreenWindow &)> meanwhile;
        KTMainViewController::Mode mode;
    } cases[] = {
        {"the box rewritten without an edit",
         [](MainScreenWindow &s) { s.main->searchBox()->setProperty("text", QStringLiteral("stal")); }, KTMainViewController::Library},
        {"the downloads shown", [&](MainScreenWindow &s) { s.main->setDownloads(library); }, KTMainViewController::Downloads},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        MainScreenWindow screen;
        screen.show();
        screen.main->setRecipes(library);
        screen.settle();
        screen.main->searchBox()->setProperty("text", QStringLiteral("sorrel"));
        screen.main->_onSearchBoxChange();
        // The change comes after the search is asked for and before the main queue runs, so the
        // answer arrives on a screen that has moved on. In the first case no edit is reported, so
        // no newer search replaces the old one.
        c.meanwhile(screen);
        waitForSearches();
        EXPECT_EQ(screen.main->mode(), c.mode);
        EXPECT_EQ(screen.main->filteredRecipes(), library);
    }
}

TEST_F(MainScreen, TheDetailOpensOnceClosesWithItsAnimationAndThePlayerGetsTheSelectedRecipe)
{
    const Recipes week = savedRecipes(QStringLiteral("Detail"), 3);
    MainScreenWindow screen;
    screen.show();
    RecordingDetail detail;
    screen.main->setRecipeDetail(&detail);
    // Handing over the detail view also connects it: the screen becomes its delegate and lends it
    // the back button.
    EXPECT_EQ(detail.delegate, screen.main);
    EXPECT_EQ(detail.backButton, screen.main->property("backButton").value<QQuickItem *>());
    screen.main->setFeatured(week);
    screen.settle();

    screen.main->showDetailViewForRecipe(nullptr);
    EXPECT_TRUE(detail.recipes.isEmpty()) << "no recipe, no detail";
    // Card 0 was selected when the list was given, so this tap opens the detail; on another card a
    // tap would select it.
    screen.main->didSelectRowAtIndexPath(screen.featuredTable(), {0, 0});
    ASSERT_EQ(detail.recipes, Recipes{week.at(0)}) << "a tap on the selected card opens it";
    EXPECT_TRUE(screen.main->isDetailViewShowing());
    EXPECT_TRUE(screen.main->recipeDetailView()->isVisible());
    screen.main->showDetailViewForRecipe(week.at(1));
    EXPECT_EQ(detail.recipes.size(), 1) << "a second request while open is ignored";

    // The recorder keeps the closing callback instead of running it, which lets the test stand
    // between the request to close and the end of the animation.
    screen.main->showDetailView(false);
    ASSERT_TRUE(detail.pendingHide);
    EXPECT_TRUE(screen.main->isDetailViewShowing()) << "open until the closing animation ends";
    detail.pendingHide();
    EXPECT_FALSE(screen.main->isDetailViewShowing());
    // The end of the closing also takes the recipe from the detail view, seen here as a last
    // recorded null.
    EXPECT_EQ(detail.recipes.last(), nullptr);

    RecordingPlayer player;
    screen.main->setSelectedRecipe(week.at(2));
    KTStoryboardSegue segue(QStringLiteral("SegueToClass"), KTSegue::Push, screen.main, &player);
    screen.main->prepareForSegue(segue, nullptr);
    // Checked before the wait for the card's selection: the player gets the recipe just chosen,
    // whether or not its card has been laid out.
    EXPECT_EQ(player.recipe, week.at(2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.main->selectedIndex() == 2; }, 2000)) << "its card is selected";
}

TEST_F(MainScreen, TheMenuTapIsRecordedOnEveryCallOpeningOrClosing)
{
    MainScreenWindow screen;
    screen.show();
    // The log may already hold taps from other tests, so the check is on the difference of two.
    const int before = menuTaps();
    screen.main->showMainMenu(true);
    screen.main->showMainMenu(false);
    EXPECT_EQ(menuTaps(), before + 2);
}

TEST_F(MainScreen, TheQueuePanelShowsWhileClassesAreQueuedDecidedWhenItsDelayEnds)
{
    const Recipes classes = savedRecipes(QStringLiteral("Queued"), 1);
    MainScreenWindow screen;
    screen.show();
    ASSERT_FALSE(screen.main->queueMenuVisible());

    // Queued and cancelled within the delay: no empty panel.
    const auto item = KTServerDataManager::downloadRecipe(classes.first(), KTAssetKind::ClassPackage);
    KTServerDataManager::cancelQueueObject(item);
    // The wait runs past the delay. The queue is empty by then, so the panel stays hidden although
    // a class was queued when the delay began.
    QTest::qWait(KTMainViewController::kQueuePanelDelayMs + 150);
    EXPECT_FALSE(screen.main->queueMenuVisible());

    const auto queued = KTServerDataManager::downloadRecipe(classes.first(), KTAssetKind::ClassPackage);
    // Half the delay is long enough to catch a panel shown too early and leaves time for the check
    // before it is due.
    QTest::qWait(KTMainViewController::kQueuePanelDelayMs / 2);
    EXPECT_FALSE(screen.main->queueMenuVisible()) << "not before the delay";
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen.main->queueMenuVisible(); }, 1000));
    EXPECT_TRUE(findItem(screen.main, QStringLiteral("queueMenuView")));

    // Hiding follows the same delay as showing: the queue is already empty and the panel was told
    // to hide, yet it stays until the delay has run.
    KTServerDataManager::cancelQueueObject(queued);
    screen.main->showQueueMenu(false);
    EXPECT_TRUE(screen.main->queueMenuVisible()) << "hidden only after the delay";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !screen.main->queueMenuVisible(); }, 1000));
}
