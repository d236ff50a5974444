// The order screens at the phone and the tablet size, saved as <scene>-<idiom>.png in the test
// output folder: the order screen with a pantry option taken, the pantry list on its own, and
// the class player's ingredients panel open.
#include "IngredientsPanelHost.h"
#include "SceneWindow.h"

#include "screens/KTCheckoutPantryViewController.h"
#include "screens/KTRecipeOrderViewController.h"
#include "ordering/KTPurchaseManager.h"
#include "core/KTDataManager.h"
#include "model/KTPantry.h"

#include <gtest/gtest.h>

#include <QQuickWindow>
#include <QTest>

namespace {
// Each row gives one drawing pass: the idiom and window size a screen is built for, and the name
// that ends the saved file's name. The size is also the expected size of the shot, so it has to be
// the size the window is really made with.
const struct {
    const char *name;
    KTIdiom idiom;
    QSize size;
} kSizes[] = {{"phone", KTIdiom::Phone, SceneWindow::kPhone}, {"tablet", KTIdiom::Tablet, SceneWindow::kTablet}};

// The price sits in a nested variant, not on the product itself, and is in cents, so 899 stands
// for 8.99. The variant's uuid is the product's with "-v" added, which keeps the variants apart as
// long as the product uuids differ.
QVariantMap product(const QString &uuid, const QString &name, int cents)
{
    return {{QStringLiteral("uuid"), uuid},
            {QStringLiteral("name"), name},
            {QStringLiteral("variants"), QVariantList{QVariantMap{{QStringLiteral("uuid"), QString(uuid + QStringLiteral("-v"))},
                                                                  {QStringLiteral("price"), cents}}}}};
}

// The order of the pantry entries matters, because the first test picks its product by index. Both
// tests import this same uuid, and the import is saved before the recipe is handed out.
std::shared_ptr<KTRecipe> sceneRecipe()
{
    auto recipe = KTRecipe::importFromDictionary(
        {{QStringLiteral("uuid"), QStringLiteral("scene-order-uuid")},
         {QStringLiteral("id"), QStringLiteral("scene-order")},
         {QStringLiteral("name"), QStringLiteral("Chickpea Shakshuka")},
         {QStringLiteral("ingredients_text"),
          QStringLiteral("4 eggs\n1 can crushed tomatoes\n1 can chickpeas\n1 red bell pepper\n2 tbsp olive oil\n1 onion\n80 g feta")},
         {QStringLiteral("prep_time"), 15},
         {QStringLiteral("total_time"), 40},
         {QStringLiteral("serving_size"), 2},
         {QStringLiteral("variants"), QVariantList{QVariantMap{{QStringLiteral("uuid"), QStringLiteral("scene-order-v")},
                                                               {QStringLiteral("price"), 1999}}}},
         {QStringLiteral("steps"), QVariantList{QVariantMap{{QStringLiteral("index"), 0},
                                                            {QStringLiteral("description"), QStringLiteral("Chickpea Shakshuka")}}}},
         {QStringLiteral("pantry"), QVariantList{product(QStringLiteral("scene-oil"), QStringLiteral("Olive oil"), 899),
                                                 product(QStringLiteral("scene-paprika"), QStringLiteral("Smoked paprika"), 549),
                                                 product(QStringLiteral("scene-salt"), QStringLiteral("Flaky sea salt"), 649)}}});
    KTDataManager::save();
    return recipe;
}
}

TEST(OrderSceneRenders, TheOrderScreenAndThePantryListDrawAtBothSizes)
{
    KTDataManager::initialize();
    const auto recipe = sceneRecipe();
    for (const auto &size : kSizes) {
        for (const char *scene : {"KTRecipeOrderViewController", "KTCheckoutPantryViewController"}) {
            SCOPED_TRACE(std::string(scene) + " " + size.name);
            // The idiom is set before the window and the screen are made, so that both are built
            // under it.
            KTDeviceIdiom::set(size.idiom);
            SceneWindow window(size.size);
            auto *screen = window.push(QLatin1String(scene));
            ASSERT_TRUE(screen);
            // Of these two casts only one succeeds for each scene, since the screen is made from
            // the class name in the list. A scene of a third class would stay without a recipe
            // until it gets a cast of its own.
            if (auto *order = qobject_cast<KTRecipeOrderViewController *>(screen))
                order->setRecipe(recipe);
            if (auto *pantry = qobject_cast<KTCheckoutPantryViewController *>(screen))
                pantry->setRecipe(recipe);
            // Index 1 is the smoked paprika. It is added after setRecipe because the order screen
            // empties the cart when it is given a new recipe, and an earlier choice would be lost.
            KTPurchaseManager::addToCart(recipe->pantry().at(1), 1);
            QTest::qWait(200);
            const QImage shot = window.saveShot(QLatin1String(scene) + QLatin1Char('-') + QLatin1String(size.name));
            EXPECT_EQ(shot.size(), size.size);
            EXPECT_GT(pixelsUnlikeTheCorner(shot), 500) << "the scene drew its content";
        }
    }
}

TEST(OrderSceneRenders, TheOpenIngredientsPanelDrawsAtBothSizes)
{
    KTDataManager::initialize();
    const auto recipe = sceneRecipe();
    for (const auto &size : kSizes) {
        SCOPED_TRACE(size.name);
        IngredientsPanelHost host(size.size, recipe);
        ASSERT_TRUE(host.panel);
        host.panel->showMenu(true);
        QQuickItem *place = findItem(host.player, QStringLiteral("ingredientsMenuView"));
        ASSERT_TRUE(place);
        // The shot has to wait until the panel has reached its open position, or it would catch
        // the panel on its way. The position is cut to a whole number before it is compared, and
        // the wait gives up after two seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return int(place->x()) == host.panel->maximumX(); }, 2000));
        const QImage shot = host.window.saveShot(QStringLiteral("KTRecipeIngredientsMenuViewController-open-") + QLatin1String(size.name));
        EXPECT_EQ(shot.size(), size.size);
        EXPECT_GT(pixelsUnlikeTheCorner(shot), 500) << "the panel drew its content";
    }
}
