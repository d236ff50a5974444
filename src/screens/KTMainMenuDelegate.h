#pragma once

#include <QList>

#include <memory>

class KTRecipe;

// What the main menu hands its host (the main screen): the list of the entry chosen, through
// the setter of that entry's kind.
class KTMainMenuDelegate
{
public:
    using Recipes = QList<std::shared_ptr<KTRecipe>>;

    virtual ~KTMainMenuDelegate() = default;

    // "Current Menu" and "Previous Menu": the weekly cards.
    virtual void setFeatured(const Recipes &recipes) = 0;
    // "Class Library".
    virtual void setRecipes(const Recipes &recipes) = 0;
    // "My Downloads".
    virtual void setDownloads(const Recipes &recipes) = 0;
};
