// The main menu on a host laid out as the main screen: the lists each entry hands over, choosing
// an entry again against reloading it, the version, the way back and the settings popover.
#include "RemoteScreenTest.h"
#include "SideMenuHost.h"

#include "model/KTRecipe.h"
#include "platform/KTConfig.h"
#include "presentation/KTPopoverController.h"
#include "presentation/KTTheme.h"
#include "screens/KTMainMenuViewCell.h"
#include "screens/KTSettingsViewController.h"

#include <QPointer>

namespace {
using Recipes = KTMainMenuDelegate::Recipes;

// Reduces recipes to their ids, so that two lists compare by content and order and a failure
// prints readable values. A recipe without an id becomes an empty string, which keeps the lengths
// comparable.
QStringList uuids(const Recipes &recipes)
{
    QStringList ids;
    for (const auto &recipe : recipes)
        ids.append(recipe->uuid().value_or(QString()));
    return ids;
}

// The catalogue is fetched once for the whole suite, and each test then builds its own SideMenus
// host. The host's recorder notes every list the menu hands over together with the setter used, so
// the tests check the menu by what arrives there and by which rows are highlighted.
class MainMenu : public RemoteScreenTest
{
protected:
    // Hides the static function of the same name in the base class, so that one has to be called
    // explicitly, and first.
    static void SetUpTestSuite()
    {
        RemoteScreenTest::SetUpTestSuite();
        int done = 0;
        // Each callback adds 1 when its error is null, so three successes give 3 and any failure
        // leaves less.
        KTServerDataManager::checkForUpdateAndCall([&](const auto &error) { done += !error; });
        // The catalogue update must finish before the weeks are requested; the second run of the
        // queue waits for both of those.
        ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle(std::chrono::seconds(30)));
        KTServerDataManager::getCurrentWeekAndCall([&](const auto &error) { done += !error; });
        KTServerDataManager::getPreviousWeekAndCall([&](const auto &error) { done += !error; });
        ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle(std::chrono::seconds(30)));
        ASSERT_EQ(done, 3) << "the sample catalogue and both weeks are stored";
    }

    static KTMainMenuViewCell *row(const SideMenus &f, int index)
    {
        // Null when the table has no cell for the row, since qobject_cast passes null through.
        return qobject_cast<KTMainMenuViewCell *>(f.menu->tableView()->cellForRowAtIndexPath({0, index}));
    }
    // A row without a cell counts as not highlighted, so the list always has four entries and can
    // be compared whole.
    static QList<bool> highlighted(const SideMenus &f)
    {
        QList<bool> rows;
        for (int index = 0; index < 4; ++index)
            rows.append(row(f, index) && row(f, index)->isSelected());
        return rows;
    }
};

TEST_F(MainMenu, EachEntryHandsItsListToTheHostThroughItsSetter)
{
    SideMenus f(SceneWindow::kPhone);
    ASSERT_TRUE(f.isReady());
    // With an empty week the comparison for row 0 would succeed on two empty lists and prove
    // nothing.
    ASSERT_FALSE(KTRecipe::currentWeek().isEmpty());
    // Rows 0 and 1 use the same setter, so only the ids tell them apart. Row 0 comes last, where
    // choosing it is a real change from row 3.
    const struct {
        int row;
        const char *setter;
        Recipes expected;
    } cases[] = {
        {1, "setFeatured", KTRecipe::previousWeek()},
        {2, "setRecipes", KTRecipe::all()},
        {3, "setDownloads", KTRecipe::downloadedRecipes()},
        {0, "setFeatured", KTRecipe::currentWeek()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row);
        // Cleared on each pass, so a size of 1 means that this choice alone handed over one list.
        f.recorder.handed.clear();
        f.menu->setSelectedIndexPath(KTIndexPath{0, c.row});
        ASSERT_EQ(f.recorder.handed.size(), 1);
        EXPECT_EQ(f.recorder.handed[0].setter, QLatin1String(c.setter));
        EXPECT_EQ(uuids(f.recorder.handed[0].recipes), uuids(c.expected));
        QList<bool> expected(4, false);
        expected[c.row] = true;
        EXPECT_EQ(highlighted(f), expected) << "only the chosen row is highlighted";
    }

    f.recorder.handed.clear();
    f.menu->setSelectedIndexPath(KTIndexPath{0, 7});
    EXPECT_TRUE(f.recorder.handed.isEmpty()) << "a row past the entries loads nothing";
    // The loop ended on row 0, so four times false shows that its highlight was taken away.
    EXPECT_EQ(highlighted(f), QList<bool>(4, false)) << "but the highlight still leaves the old row";
}

TEST_F(MainMenu, ChoosingTheChosenEntryAgainLoadsNothingButReloadDoes)
{
    SideMenus f(SceneWindow::kPhone);
    ASSERT_TRUE(f.isReady());
    // With no index path the menu falls back to row 0 and loads it, which is the first of the two
    // lists counted in this test.
    f.menu->setSelectedIndexPath(std::nullopt);
    ASSERT_EQ(f.recorder.handed.size(), 1) << "nothing chosen means the current menu";
    EXPECT_EQ(f.menu->selectedIndexPath(), (KTIndexPath{0, 0}));

    // Both ways of naming row 0 are tried, the explicit path and the fallback; neither may add to
    // the count.
    f.menu->setSelectedIndexPath(KTIndexPath{0, 0});
    f.menu->setSelectedIndexPath(std::nullopt);
    EXPECT_EQ(f.recorder.handed.size(), 1) << "the chosen entry again is no new choice";

    f.menu->reload();
    // The second list comes from reload() alone, which loads even though the choice has not
    // changed.
    ASSERT_EQ(f.recorder.handed.size(), 2);
    EXPECT_EQ(f.recorder.handed[1].setter, QStringLiteral("setFeatured"));
    EXPECT_EQ(uuids(f.recorder.handed[1].recipes), uuids(KTRecipe::currentWeek()));
    EXPECT_EQ(f.menu->selectedIndexPath(), (KTIndexPath{0, 0})) << "reload keeps the entry";
    EXPECT_EQ(highlighted(f), (QList<bool>{true, false, false, false}));
}

TEST_F(MainMenu, TappingARowChoosesItAndClosesTheMenu)
{
    SideMenus f(SceneWindow::kPhone);
    ASSERT_TRUE(f.isReady());
    f.menu->setSelectedIndexPath(std::nullopt);
    // The menu button is hit by window position, so moving it in the layout means changing this
    // point.
    QTest::mouseClick(f.scenes.window(), Qt::LeftButton, {}, QPoint(20, 30));
    EXPECT_TRUE(f.menu->isShowing()) << "the menu button opens it";
    // The open menu rests at x = 0. The row's position is only worth reading after that, since it
    // moves with the menu.
    ASSERT_TRUE(SideMenus::settles(f.menu, 0));
    f.scenes.saveShot(QStringLiteral("KTMainMenuViewController-open-") + f.idiomName());

    KTMainMenuViewCell *library = row(f, 2);
    ASSERT_TRUE(library);
    EXPECT_EQ(library->text(), QStringLiteral("Class Library"));
    // The click needs window coordinates: in a row 270 wide and 44 high at (0, 100), the centre is
    // (135, 122).
    const QPointF centre = library->mapToScene(QPointF(library->width() / 2, library->height() / 2));
    QTest::mouseClick(f.scenes.window(), Qt::LeftButton, {}, centre.toPoint());
    // One list from the fallback choice at the start and one from the tap.
    ASSERT_EQ(f.recorder.handed.size(), 2);
    EXPECT_EQ(f.recorder.handed[1].setter, QStringLiteral("setRecipes"));
    EXPECT_EQ(highlighted(f), (QList<bool>{false, false, true, false}));
    EXPECT_FALSE(f.menu->isShowing());
    // The closed menu rests 270 to the left of the window's edge. isShowing() changes at once,
    // while the position takes time to follow.
    EXPECT_TRUE(SideMenus::settles(f.menu, -270));
}

TEST_F(MainMenu, AnEntryChosenFromTheKeyboardIsChosenAsByATap)
{
    SideMenus f(SceneWindow::kPhone);
    ASSERT_TRUE(f.isReady());
    f.menu->setSelectedIndexPath(std::nullopt);
    f.menu->showMenu(true);
    ASSERT_TRUE(SideMenus::settles(f.menu, 0));
    KTMainMenuViewCell *downloads = row(f, 3);
    ASSERT_TRUE(downloads);
    // Return goes to the item with active focus, so the row is given focus directly instead of
    // pressing Tab until it is reached.
    downloads->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(f.scenes.window(), Qt::Key_Return);
    ASSERT_EQ(f.recorder.handed.size(), 2);
    EXPECT_EQ(f.recorder.handed[1].setter, QStringLiteral("setDownloads"));
    EXPECT_EQ(highlighted(f), (QList<bool>{false, false, false, true}));
    EXPECT_FALSE(f.menu->isShowing());
}

TEST_F(MainMenu, TheOpenMenuAtTheTabletSize)
{
    SideMenus f(SceneWindow::kTablet);
    ASSERT_TRUE(f.isReady());
    f.menu->setSelectedIndexPath(std::nullopt);
    f.menu->showMenu(true);
    ASSERT_TRUE(SideMenus::settles(f.menu, 0));
    const QImage shot = f.scenes.saveShot(QStringLiteral("KTMainMenuViewController-open-tablet"));
    EXPECT_EQ(shot.size(), SceneWindow::kTablet);
    // The chosen row is drawn in the accent, with the title in white on it.
    KTMainMenuViewCell *current = row(f, 0);
    ASSERT_TRUE(current);
    // Close to the top right corner, away from the white title: for a row 270 wide at (0, 100) the
    // point is (262, 104).
    const QPoint inside = current->mapToScene(QPointF(current->width() - 8, 4)).toPoint();
    EXPECT_EQ(shot.pixelColor(inside), KTTheme::accent());
}

TEST_F(MainMenu, TheVersionLabelReadsVAndTheShortVersion)
{
    SideMenus f(SceneWindow::kPhone);
    ASSERT_TRUE(f.isReady());
    // With an empty version the label could match by reading just "v ", so that is ruled out
    // first.
    ASSERT_FALSE(KTConfig::shortVersion().isEmpty());
    auto *label = findItem(f.menu, QStringLiteral("versionLabel"));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->property("text").toString(), QStringLiteral("v ") + KTConfig::shortVersion());
}

TEST_F(MainMenu, InfoGoesBackToTheFirstScreen)
{
    SideMenus f(SceneWindow::kPhone);
    ASSERT_TRUE(f.isReady());
    KTMainNavController *navigation = f.scenes.navigation();
    // Two screens, the first one and the host above it, so the count of 1 at the end can only come
    // from going back.
    ASSERT_EQ(navigation->viewControllers().size(), 2);
    f.menu->showMenu(true);
    ASSERT_TRUE(SideMenus::settles(f.menu, 0));
    ASSERT_TRUE(f.scenes.click(f.menu, QStringLiteral("infoButton")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return navigation->viewControllers().size() == 1; }, 3000));
}

TEST_F(MainMenu, SettingsOpenInAPopoverOfThreeHundredBy252WithTheHostAsDelegate)
{
    SideMenus f(SceneWindow::kPhone);
    ASSERT_TRUE(f.isReady());
    f.menu->showMenu(true);
    ASSERT_TRUE(SideMenus::settles(f.menu, 0));
    ASSERT_TRUE(f.scenes.click(f.menu, QStringLiteral("settingsButton")));
    const QList<KTPopoverController *> open = KTPopoverController::openPopovers();
    // Open popovers are listed by the class, so the count covers every window and not only this
    // host's.
    ASSERT_EQ(open.size(), 1);
    QPointer<KTPopoverController> popover = open.first();
    auto *settings = qobject_cast<KTSettingsViewController *>(popover->content());
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->preferredContentSize(), QSizeF(300, 252));
    EXPECT_EQ(settings->delegate, &f.recorder);
    EXPECT_EQ(settings->popover, popover);
    popover->dismiss(false);
    // Waits until the popover is destroyed, so that a later test does not find it among the open
    // ones.
    EXPECT_TRUE(QTest::qWaitFor([&] { return popover.isNull(); }, 3000));
}
} // namespace
