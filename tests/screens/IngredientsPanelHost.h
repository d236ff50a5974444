#pragma once

#include "SceneWindow.h"
#include "screens/KTRecipeClassViewController.h"
#include "screens/KTRecipeIngredientsMenuViewController.h"
#include "presentation/KTMainNavController.h"
#include "presentation/KTStoryboard.h"
#include "model/KTRecipe.h"
#include "platform/KTIdiom.h"

#include <QQmlEngine>

// The class player pushed on a window of the device's size with a recipe whose class is not on
// the device, and the ingredients panel its scene embeds at its edge.
struct IngredientsPanelHost {
    IngredientsPanelHost(QSize size, const std::shared_ptr<KTRecipe> &recipe)
        : idiomSet((KTDeviceIdiom::set(size == SceneWindow::kTablet ? KTIdiom::Tablet : KTIdiom::Phone), true))
        , window(size)
    {
        player = qobject_cast<KTRecipeClassViewController *>(
            KTStoryboard::instantiate(*qmlEngine(window.navigation()), QStringLiteral("KTRecipeClassViewController")));
        if (!player)
            return;
        player->setRecipe(recipe);
        window.navigation()->pushViewController(player, false);
        panel = player->findChild<KTRecipeIngredientsMenuViewController *>();
    }

    bool idiomSet;
    SceneWindow window;
    KTRecipeClassViewController *player = nullptr;
    KTRecipeIngredientsMenuViewController *panel = nullptr;
};
