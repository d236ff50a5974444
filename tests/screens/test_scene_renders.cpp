// Every scene of the presentation screens at the phone and the tablet size, saved as
// <scene>-<idiom>.png in the test output folder.
#include "SceneWindow.h"

#include "presentation/KTPopoverController.h"
#include "presentation/KTMainNavController.h"
#include "screens/KTRecipeDetailViewController.h"
#include "screens/KTWebViewController.h"
#include "core/KTDataManager.h"
#include "model/KTRecipe.h"
#include "platform/KTIdiom.h"
#include "DevServer.h"

#include <gtest/gtest.h>

#include <QQuickWindow>
#include <QTest>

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
        for (const auto &scene : scenes) {
            const QString name = QLatin1String(scene.scene);
            SCOPED_TRACE(name.toStdString() + " " + size.idiom);
            SceneWindow window(size.size);
            ASSERT_TRUE(window.navigation());
            if (scene.popover) {
                auto *popover = KTPopoverController::present(name, window.navigation()->topViewController(), QSizeF(280, 56));
                ASSERT_TRUE(popover);
                ASSERT_TRUE(QTest::qWaitFor([&] { return popover->isOpen(); }, 2000));
                QTest::qWait(300);
            } else {
                auto *screen = window.push(name);
                ASSERT_TRUE(screen);
                if (auto *web = qobject_cast<KTWebViewController *>(screen))
                    web->setTitle(QStringLiteral("Terms and Conditions"));
            }
            const QImage shot = window.saveShot(name + QLatin1Char('-') + QLatin1String(size.idiom));
            EXPECT_EQ(shot.size(), size.size);
            EXPECT_GT(pixelsUnlikeTheCorner(shot), 500) << "the scene drew its content";
        }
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
            auto *detail = qobject_cast<KTRecipeDetailViewController *>(window.push(QStringLiteral("KTRecipeDetailViewController")));
            ASSERT_TRUE(detail);
            auto recipe = KTRecipe::create();
            recipe->_set(QStringLiteral("name"), promo ? QStringLiteral("Spring Kitchen Box") : QStringLiteral("Roast Chicken with Lemon"));
            recipe->_set(QStringLiteral("isPromo"), promo);
            recipe->_set(QStringLiteral("imageFile"), QString(DevServer::sampleCatalogue() + QStringLiteral("/content/roast/chicken/lemon/beauty.jpg")));
            detail->setRecipe(recipe);
            detail->showWithFrame(QRectF());
            ASSERT_TRUE(QTest::qWaitFor([&] { return KTView(detail->imageView()).frame() == detail->restingFrame()
                                                     && KTView(detail->imageView()).animationsInFlight() == 0; }, 5000));
            QTest::qWait(100);
            const QString name = QStringLiteral("KTRecipeDetailViewController%1-%2").arg(promo ? QStringLiteral("-promo") : QString(), QLatin1String(size.idiom));
            const QImage shot = window.saveShot(name);
            EXPECT_EQ(shot.size(), size.size);
            EXPECT_GT(pixelsUnlikeTheCorner(shot), 500) << "the scene drew its content";
            detail->setRecipe(nullptr);
        }
    }
}
