// Every scene of the presentation screens at the phone and the tablet size, saved as
// <scene>-<idiom>.png in the test output folder.
#include "RecipeDetailAtRest.h"
#include "SceneWindow.h"
#include "StepsMenuHost.h"

#include "presentation/KTAlertView.h"
#include "presentation/KTPopoverController.h"
#include "presentation/KTTheme.h"
#include "presentation/KTMainNavController.h"
#include "presentation/KTStoryboard.h"
#include "screens/KTRecipeClassViewController.h"
#include "screens/KTRecipeDetailViewController.h"
#include "screens/KTRegistrationViewController.h"
#include "screens/KTWebViewController.h"
#include "core/KTDataManager.h"
#include "account/KTSession.h"
#include "model/KTRecipe.h"
#include "platform/KTIdiom.h"
#include "DevServer.h"

#include <QQmlEngine>

#include <gtest/gtest.h>

#include <QQuickWindow>
#include <QTest>

// Draws screens in a SceneWindow at the phone and the tablet size, saves a picture of each, and
// checks the picture's size and that pixelsUnlikeTheCorner() counts more than 500 in it. A fresh
// window is built for each picture, while the data manager, its session, the open alerts and the
// device idiom are shared by the whole process. So a pass sets that shared state first, then
// builds the window, shows the screen, waits where something still moves, and takes the picture
// last.
TEST(SceneRenders, EachSceneDrawsAtBothSizes)
{
    KTDataManager::initialize();
    const struct {
        const char *idiom;
        QSize size;
    } sizes[] = {{"phone", SceneWindow::kPhone}, {"tablet", SceneWindow::kTablet}};
    const struct {
        const char *scene;
        bool popover;
    } scenes[] = {
        {"KTSettingsViewController", true},
        {"KTWebViewController", false},
        {"KTTermsViewController", false},
        // KTHowItWorksViewController plays the promotional video: test_media_how_it_works draws it.
    };
    for (const auto &size : sizes) {
        // Two sizes times three scenes gives six pictures, named like KTWebViewController-phone.
        for (const auto &scene : scenes) {
            const QString name = QLatin1String(scene.scene);
            SCOPED_TRACE(name.toStdString() + " " + size.idiom);
            SceneWindow window(size.size);
            ASSERT_TRUE(window.navigation());
            if (scene.popover) {
                auto *popover = KTPopoverController::present(name, window.navigation()->topViewController(), QSizeF(280, 56));
                ASSERT_TRUE(popover);
                ASSERT_TRUE(QTest::qWaitFor([&] { return popover->isOpen(); }, 2000));
                // isOpen() turning true ends the wait above; these 300 ms more leave time for
                // drawing that is still under way before the picture is taken.
                QTest::qWait(300);
            } else {
                auto *screen = window.push(name);
                ASSERT_TRUE(screen);
                // The cast goes by type, not by scene name: a screen that is not a
                // KTWebViewController gives null here and keeps the title it has.
                if (auto *web = qobject_cast<KTWebViewController *>(screen))
                    web->setTitle(QStringLiteral("Terms and Conditions"));
            }
            const QImage shot = window.saveShot(name + QLatin1Char('-') + QLatin1String(size.idiom));
            // EXPECT lets the remaining scenes be drawn after a mismatch, while the ASSERTs above
            // end the whole test, because the lines after them need the pointer or the open
            // popover.
            EXPECT_EQ(shot.size(), size.size);
            EXPECT_GT(pixelsUnlikeTheCorner(shot), 500) << "the scene drew its content";
        }
    }
}

// The registration panel for a newcomer, for a member, and with the alert of a refused field.
TEST(SceneRenders, TheRegistrationPanelDrawsInBothModesAndWithAnAlert)
{
    KTDataManager::initialize();
    KTDataManager::session()->reset();
    // Cleared after the reset, on the user the session holds from then on, so the panel opens
    // without an email left by earlier use.
    KTDataManager::session()->user()->email.reset();
    const struct {
        const char *idiom;
        QSize size;
    } sizes[] = {{"phone", SceneWindow::kPhone}, {"tablet", SceneWindow::kTablet}};
    for (const auto &size : sizes) {
        // "signup" is the panel just as it was pushed; the other two states are reached by calling
        // the panel's own handlers below.
        for (const char *state : {"signup", "login", "alert"}) {
            SCOPED_TRACE(std::string(size.idiom) + " " + state);
            SceneWindow window(size.size);
            auto *panel = qobject_cast<KTRegistrationViewController *>(window.push(QStringLiteral("KTRegistrationViewController")));
            ASSERT_TRUE(panel);
            // The string_view makes this compare the text; two plain char pointers would be
            // compared by address.
            if (state == std::string_view("login"))
                panel->_onAlreadyMember();
            if (state == std::string_view("alert")) {
                // Nothing has been filled in, so this press is refused and brings up the alert. It
                // is looked for from the window's content item, not inside the panel.
                panel->_onSignUpPress();
                ASSERT_TRUE(QTest::qWaitFor([&] { return findItem(window.window()->contentItem(), QStringLiteral("alertMessage")); }, 2000));
            }
            QTest::qWait(300);
            const QImage shot = window.saveShot(QStringLiteral("KTRegistrationViewController-%1-%2").arg(QLatin1String(state), QLatin1String(size.idiom)));
            EXPECT_EQ(shot.size(), size.size);
            EXPECT_GT(pixelsUnlikeTheCorner(shot), 500) << "the scene drew its content";
            // The list of open alerts belongs to the process, not to this window, so an alert left
            // unanswered would still be in it on the next pass. When none is open, the loop does
            // nothing.
            for (auto *alert : KTAlertView::openAlerts())
                alert->_onButtonPress(0);
        }
    }
}

// The class player with a class whose files are not on the device: each page's dark backdrop
// with its number and text, turned landscape on the phone.
TEST(SceneRenders, ThePlayerDrawsAtBothSizes)
{
    KTDataManager::initialize();
    auto recipe = KTRecipe::create();
    QVariantList steps;
    // Indexes run from 0 to 3: step 0 carries the class name, the others read "Step 1 of the scene
    // class" to "Step 3 of the scene class".
    for (int index = 0; index < 4; ++index) {
        steps.append(QVariantMap{{QStringLiteral("index"), index},
                                 {QStringLiteral("description"), index == 0 ? QStringLiteral("Scene Class")
                                                                            : QStringLiteral("Step %1 of the scene class").arg(index)}});
    }
    recipe->fromDictionary({{QStringLiteral("id"), QStringLiteral("scene-class")},
                            {QStringLiteral("uuid"), QStringLiteral("scene-class-uuid")},
                            {QStringLiteral("name"), QStringLiteral("Scene Class")},
                            {QStringLiteral("steps"), steps}});
    // Makes sure that no step was dropped while the dictionary was read, which the picture of the
    // first page alone would not show.
    ASSERT_EQ(recipe->orderedSteps().size(), 4);
    const std::pair<KTIdiom, const char *> idioms[] = {{KTIdiom::Phone, "phone"}, {KTIdiom::Tablet, "tablet"}};
    for (const auto &[idiom, name] : idioms) {
        SCOPED_TRACE(name);
        // Set before the window and the player are created, so both are built under the idiom
        // being drawn.
        KTDeviceIdiom::set(idiom);
        SceneWindow window(idiom == KTIdiom::Tablet ? SceneWindow::kTablet : SceneWindow::kPhone);
        // Created here instead of through window.push(), so that the recipe is set before the
        // player goes on the stack. The window must exist first, because its navigation supplies
        // the QML engine.
        auto *player = qobject_cast<KTRecipeClassViewController *>(
            KTStoryboard::instantiate(*qmlEngine(window.navigation()), QStringLiteral("KTRecipeClassViewController")));
        ASSERT_TRUE(player);
        player->setRecipe(recipe);
        window.navigation()->pushViewController(player, false);
        const QImage shot = window.saveShot(QStringLiteral("KTRecipeClassViewController-") + QLatin1String(name));
        // The expected size is read from the window after the push: on the phone the player turns
        // it landscape, so kPhone would no longer match.
        EXPECT_EQ(shot.size(), window.window()->size());
        EXPECT_GT(pixelsUnlikeTheCorner(shot), 500) << "the scene drew its content";
        EXPECT_EQ(player->currentStep(), 0);
    }
}

// The class player's steps panel, open on a host laid out as the player (turned on a phone).
TEST(SceneRenders, TheOpenStepsPanelDrawsAtBothSizes)
{
    KTDataManager::initialize();
    const auto recipe = savedClass(12);
    for (const auto &[idiom, size] : {std::pair{"phone", SceneWindow::kPhone}, std::pair{"tablet", SceneWindow::kTablet}}) {
        SCOPED_TRACE(idiom);
        StepsMenuHost f(size, recipe);
        ASSERT_TRUE(f.isReady());
        // Row 2 is selected before the panel opens, and the picture waits until the panel rests at
        // minimumX(), so it is not caught halfway.
        f.panel->selectStepInTableView(2);
        f.panel->showMenu(true);
        ASSERT_TRUE(f.settlesAt(f.panel->minimumX()));
        const QImage shot = f.scenes.saveShot(QStringLiteral("KTRecipeStepsMenuViewController-open-") + QLatin1String(idiom));
        EXPECT_EQ(shot.size(), size);
        EXPECT_GT(pixelsUnlikeTheCorner(shot), 500) << "the panel drew its content";
        KTStepsMenuCell *current = f.cell(2);
        ASSERT_TRUE(current);
        // A point 6 in from the row's right edge and 3 below its top: for a row 300 wide that is
        // (294, 3), then moved to scene coordinates. Those index the picture directly, since it
        // has the size of the window. The colour must match exactly.
        const QPoint inside = current->mapToScene(QPointF(current->width() - 6, 3)).toPoint();
        EXPECT_EQ(shot.pixelColor(inside), KTTheme::accent()) << "the current step's row is drawn in the accent";
    }
}

// The recipe detail resting after its opening, for a class and for a promotion (no title bar).
// The recipes have no folder, so no hype plays: test_media_recipe_detail shows the movie.
TEST(SceneRenders, TheRecipeDetailDrawsAtBothSizes)
{
    KTDataManager::initialize();
    const struct {
        const char *idiom;
        KTIdiom kind;
        QSize size;
    } sizes[] = {{"phone", KTIdiom::Phone, SceneWindow::kPhone}, {"tablet", KTIdiom::Tablet, SceneWindow::kTablet}};
    for (const auto &size : sizes) {
        for (const bool promo : {false, true}) {
            SCOPED_TRACE(std::string(size.idiom) + (promo ? " promotion" : " class"));
            KTDeviceIdiom::set(size.kind);
            SceneWindow window(size.size);
            KTRecipeDetailViewController *detail = showRecipeDetailAtRest(
                window, promo ? QStringLiteral("Spring Kitchen Box") : QStringLiteral("Roast Chicken with Lemon"), promo);
            ASSERT_TRUE(detail) << "the detail's picture came to rest";
            // The first placeholder is empty for a class, giving
            // KTRecipeDetailViewController-phone, and "-promo" for a promotion, giving
            // KTRecipeDetailViewController-promo-phone, so the two pictures do not overwrite each
            // other.
            const QString name = QStringLiteral("KTRecipeDetailViewController%1-%2").arg(promo ? QStringLiteral("-promo") : QString(), QLatin1String(size.idiom));
            const QImage shot = window.saveShot(name);
            EXPECT_EQ(shot.size(), size.size);
            EXPECT_GT(pixelsUnlikeTheCorner(shot), 500) << "the scene drew its content";
            // Takes the recipe off the screen while the window is still alive; the window goes at
            // the end of this pass.
            detail->setRecipe(nullptr);
        }
    }
}
