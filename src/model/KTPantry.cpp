/*
 * Gives a pantry product the recipes linked to it, cast to their own type.
 */
#include "KTPantry.h"

#include "KTRecipe.h"

QList<std::shared_ptr<KTRecipe>> KTPantry::recipes() const
{
    QList<std::shared_ptr<KTRecipe>> recipes;
    for (const auto &object : toMany(QStringLiteral("recipes")))
        recipes.append(std::static_pointer_cast<KTRecipe>(object));
    return recipes;
}
