// The main screen against the development service: with no catalogue it says so, a sync running
// shows its progress whoever started it, a sync that fails says the service cannot be reached,
// and "Try again" loads the sample catalogue into the current and previous menus, the library
// and its search. Each state is saved as a picture at both sizes.
#include "MainScreenFixture.h"
#include "RemoteScreenTest.h"
#include "screens/KTMainMenuViewController.h"

#include <QSet>

namespace {
using Recipes = KTMainViewController::Recipes;

// These tests lean on each other through the one store and on running in the order they are
// written: the first must leave it without a catalogue, the second starts without one and loads
// it, the third reads what was loaded. A test that syncs successfully, put ahead of the second,
// breaks the "fresh store" checks.
class MainScreenRemote : public RemoteScreenTest
{
protected:
    // Turns a list into its ids, so that one comparison covers both the members and their order
    // and a mismatch prints readably. A recipe without an id still takes a place, as an empty
    // string.
    static QStringList hrids(const Recipes &recipes)
    {
        QStringList list;
        for (const auto &recipe : recipes)
            list.append(recipe->hrid().value_or(QString()));
        return list;
    }
    // True as soon as the state is anything but Syncing, so a failed sync ends the wait just as a
    // finished one does and callers check the state afterwards. Called before the screen has
    // turned to Syncing it would return at once.
    static bool waitWhileSyncing(MainScreenWindow &screen)
    {
        return QTest::qWaitFor([&] { return screen.main->catalogueState() != KTMainViewController::Syncing; }, 60000);
    }
    static const char *idiomName(KTIdiom idiom) { return idiom == KTIdiom::Tablet ? "tablet" : "phone"; }
    // Settles the screen first, so the picture has the state just checked. The state and the idiom
    // make the name: "syncing" on a phone is saved as main-syncing-phone.
    static void shot(MainScreenWindow &screen, const char *state, KTIdiom idiom)
    {
        screen.settle();
        screen.window.saveShot(QStringLiteral("main-%1-%2").arg(QLatin1String(state), QLatin1String(idiomName(idiom))));
    }
};
}

// Runs before any test loads the catalogue: the sync it watches fails, so the store stays fresh.
TEST_F(MainScreenRemote, ASyncTheScreenDidNotStartShowsItsProgressUntilItEnds)
{
    ASSERT_FALSE(KTDataManager::lastUpdated()) << "a fresh store";
    MainScreenWindow phone(KTIdiom::Phone);
    phone.show();
    ASSERT_EQ(phone.main->catalogueState(), KTMainViewController::NotLoaded);

    // The launch's sync, held by the service and then failing, as the delegate runs it.
    server->control(QStringLiteral("hold"), {{QStringLiteral("path"), QStringLiteral("/api/recipes/available")}});
    // Both failures are set up before updateData, so they are in place whenever the sync sends its
    // calls.
    failNextApiCall(QStringLiteral("recipes/available"), 503);
    failNextApiCall(QStringLiteral("recipes/current"), 503);
    KTDataManager::updateData(nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return phone.main->catalogueState() == KTMainViewController::Syncing; }, 5000))
        << "a screen on show hears that a sync started";
    // A screen made while the sync runs starts out showing it.
    MainScreenWindow tablet(KTIdiom::Tablet);
    tablet.show();
    // One sync, two ways of learning of it: the phone was on show when it started, the tablet was
    // built while it ran. Both have to look the same.
    for (auto [screen, idiom] : {std::pair{&phone, KTIdiom::Phone}, std::pair{&tablet, KTIdiom::Tablet}}) {
        SCOPED_TRACE(idiomName(idiom));
        EXPECT_EQ(screen->main->catalogueState(), KTMainViewController::Syncing);
        EXPECT_EQ(screen->main->stateTitle(), QStringLiteral("Loading the classes"));
        // findItem finds visible items only.
        EXPECT_TRUE(findItem(screen->main, QStringLiteral("syncProgress")));
        EXPECT_FALSE(findItem(screen->main, QStringLiteral("tryAgainButton"))) << "nothing to try while it runs";
        shot(*screen, "syncing", idiom);
    }
    // Checked after both pictures: had the sync ended by now, the release below would no longer be
    // what ends it.
    EXPECT_TRUE(KTDataManager::isSyncing()) << "still held";

    server->control(QStringLiteral("release"));
    for (MainScreenWindow *screen : {&phone, &tablet}) {
        ASSERT_TRUE(waitWhileSyncing(*screen));
        EXPECT_EQ(screen->main->catalogueState(), KTMainViewController::Unreachable);
        EXPECT_FALSE(findItem(screen->main, QStringLiteral("syncProgress")));
        EXPECT_TRUE(findItem(screen->main, QStringLiteral("tryAgainButton")));
    }
    // Lets the work left by the failed sync run out here, so that none of it reaches the next
    // test.
    ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle(std::chrono::seconds(30)));
}

TEST_F(MainScreenRemote, WithoutACatalogueItSaysSoAndTryAgainLoadsIt)
{
    // Also shows that the failed sync of the test before did not count as an update.
    ASSERT_FALSE(KTDataManager::lastUpdated()) << "a fresh store";
    for (KTIdiom idiom : {KTIdiom::Phone, KTIdiom::Tablet}) {
        SCOPED_TRACE(idiomName(idiom));
        MainScreenWindow screen(idiom);
        screen.show();
        // On the second pass the phone's screen has already ended as Unreachable. A new screen
        // starts from NotLoaded all the same, so the failure is not carried over.
        EXPECT_EQ(screen.main->catalogueState(), KTMainViewController::NotLoaded);
        EXPECT_EQ(screen.main->stateTitle(), QStringLiteral("No classes yet"));
        shot(screen, "empty", idiom);

        // Set up again on each pass, as the sync of the pass before has used its failures up. None
        // is set up after the loop, which is why the last try succeeds.
        failNextApiCall(QStringLiteral("recipes/available"), 503);
        failNextApiCall(QStringLiteral("recipes/current"), 503);
        ASSERT_TRUE(screen.window.click(screen.main, QStringLiteral("tryAgainButton")));
        // Read with no wait: the click itself has to turn the state to Syncing. waitWhileSyncing
        // depends on that, or it would return while the screen is still in its old state.
        EXPECT_EQ(screen.main->catalogueState(), KTMainViewController::Syncing);
        ASSERT_TRUE(waitWhileSyncing(screen));
        EXPECT_EQ(screen.main->catalogueState(), KTMainViewController::Unreachable);
        EXPECT_EQ(screen.main->stateTitle(), QStringLiteral("Savorlane can't be reached"));
        EXPECT_TRUE(findItem(screen.main, QStringLiteral("tryAgainButton")));
        shot(screen, "unreachable", idiom);
    }

    MainScreenWindow screen;
    screen.show();
    ASSERT_TRUE(screen.window.click(screen.main, QStringLiteral("tryAgainButton")));
    ASSERT_TRUE(waitWhileSyncing(screen));
    EXPECT_EQ(screen.main->catalogueState(), KTMainViewController::Ready);
    // The list is read straight after Ready is seen, so it has to be filled by the time the state
    // changes.
    ASSERT_EQ(screen.main->featured().size(), 5) << "the current menu, shown once the sync is in";
}

TEST_F(MainScreenRemote, TheCatalogueShowsInEachListAndASearchNarrowsTheLibrary)
{
    ASSERT_TRUE(KTDataManager::lastUpdated()) << "synced by the test before";
    const Recipes current = KTRecipe::currentWeek();
    const Recipes previous = KTRecipe::previousWeek();
    const Recipes library = KTRecipe::all();
    // Exact counts of the sample catalogue, asserted because the code below indexes into these
    // lists. Two weeks of 5 cover at most 10 of the 12, so at least two recipes are in neither
    // week.
    ASSERT_EQ(current.size(), 5);
    ASSERT_EQ(previous.size(), 5);
    ASSERT_EQ(library.size(), 12);
    for (qsizetype n = 1; n < library.size(); ++n)
        EXPECT_LE(library.at(n - 1)->name().value_or(QString()), library.at(n)->name().value_or(QString())) << "by name";
    // The sync queued the weeks' stills: the first cards have theirs before the pictures.
    for (const auto &recipe : current.mid(0, 2))
        recipe->downloadAssets();
    // The files arrive in the background, hence the wait. The second card's picture path, checked
    // further down, needs them.
    EXPECT_TRUE(QTest::qWaitFor([&] { return current.at(0)->imageFile() && current.at(1)->imageFile(); }, 30000));

    for (KTIdiom idiom : {KTIdiom::Phone, KTIdiom::Tablet}) {
        SCOPED_TRACE(idiomName(idiom));
        MainScreenWindow screen(idiom);
        screen.show();
        // The embedded main menu chooses its first entry, the current menu.
        auto *menu = screen.main->findChild<KTMainMenuViewController *>();
        ASSERT_TRUE(menu);
        EXPECT_EQ(hrids(screen.main->featured()), hrids(current));
        ASSERT_TRUE(screen.featuredCell(0));
        EXPECT_TRUE(screen.featuredCell(0)->isActive()) << "the first card is the selected one";
        EXPECT_EQ(screen.main->featuredTitle(), current.first()->name().value_or(QString()));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !screen.featuredCell(1)->imagePath().isEmpty(); }, 5000));
        QTest::qWait(300);
        shot(screen, "featured", idiom);

        screen.main->showMainMenu(true);
        EXPECT_TRUE(QTest::qWaitFor([&] { return screen.main->isMainMenuShowing(); }, 2000));
        // Gives the menu 400 ms more after it reports itself open, before the picture is taken.
        QTest::qWait(400);
        shot(screen, "menu-open", idiom);
        screen.main->showMainMenu(false);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !screen.main->isMainMenuShowing(); }, 2000));
        QTest::qWait(400);

        menu->setSelectedIndexPath(KTIndexPath{0, KTMainMenuViewController::PreviousMenu});
        screen.settle();
        // The previous menu is shown in the same list and table as the current one, so comparing
        // ids shows that the contents were really exchanged; both menus have 5 entries and a count
        // could not tell.
        EXPECT_EQ(hrids(screen.main->featured()), hrids(previous));
        EXPECT_EQ(screen.featuredTable()->numberOfRowsInSection(0), 5);

        menu->setSelectedIndexPath(KTIndexPath{0, KTMainMenuViewController::ClassLibrary});
        screen.settle();
        EXPECT_EQ(screen.recipesTable()->numberOfRowsInSection(0), 12);
        EXPECT_EQ(screen.main->recipesTitle(), QStringLiteral("Class Library"));
        shot(screen, "library", idiom);

        screen.main->searchBox()->setProperty("text", QStringLiteral("chicken"));
        // The handler is called by hand after the text is set. The results are read once the main
        // queue is idle, not straight after the call.
        screen.main->_onSearchBoxChange();
        ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle(std::chrono::seconds(20)));
        const Recipes found = screen.main->filteredRecipes();
        EXPECT_FALSE(found.isEmpty());
        EXPECT_LT(found.size(), library.size()) << "the search narrows the grid";
        EXPECT_EQ(screen.recipesTable()->numberOfRowsInSection(0), found.size());
        QStringList names;
        for (const auto &recipe : found)
            names.append(recipe->name().value_or(QString()));
        EXPECT_TRUE(names.contains(QStringLiteral("Lemon Thyme Roast Chicken"))) << names.join(u',').toStdString();
        shot(screen, "library-search", idiom);

        menu->setSelectedIndexPath(KTIndexPath{0, KTMainMenuViewController::MyDownloads});
        screen.settle();
        EXPECT_EQ(screen.main->recipesTitle(), QStringLiteral("My Downloads"));
        // "chicken" is still in the box at this point, so the search view has to go even with a
        // search entered.
        EXPECT_FALSE(screen.main->searchViewVisible());
        shot(screen, "downloads", idiom);
    }
}
