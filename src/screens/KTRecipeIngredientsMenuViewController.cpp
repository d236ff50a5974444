/*
 * Keeps a copy of the recipe's ingredients text for the panel to show, refreshed whenever a recipe
 * is set or the panel is about to appear, and builds the sharing e-mail from the recipe itself
 * rather than from that copy.
 */
#include "KTRecipeIngredientsMenuViewController.h"

#include "KTMailComposer.h"
#include "KTSharingMarkup.h"
#include "model/KTRecipe.h"
#include "platform/KTAnalytics.h"

KTRecipeIngredientsMenuViewController::KTRecipeIngredientsMenuViewController(QQuickItem *parent)
    : KTRecipeMenuViewController(parent)
{
}

void KTRecipeIngredientsMenuViewController::setRecipe(const std::shared_ptr<KTRecipe> &recipe)
{
    // The base class stores the recipe first, because formatIngredients() reads it back through
    // recipe().
    KTRecipeMenuViewController::setRecipe(recipe);
    formatIngredients();
}

void KTRecipeIngredientsMenuViewController::formatIngredients()
{
    // No recipe and a recipe without a text both give an empty string, so a previous recipe's text
    // is cleared.
    const QString shown = recipe() ? recipe()->ingredientsText().value_or(QString()) : QString();
    if (shown == text)
        return;
    text = shown;
    emit ingredientsTextChanged();
}

QString KTRecipeIngredientsMenuViewController::sharingMarkup() const
{
    return recipe() ? KTSharingMarkup::markup(*recipe()) : QString();
}

void KTRecipeIngredientsMenuViewController::emailButtonPressed()
{
    if (!recipe())
        return;
    KTMailComposer::compose(this, KTSharingMarkup::mailUrl(KTSharingMarkup::subject(*recipe()), sharingMarkup()));
}

void KTRecipeIngredientsMenuViewController::viewWillAppear(bool animated)
{
    KTRecipeMenuViewController::viewWillAppear(animated);
    // The handle's artwork stands on its side along the panel's edge.
    KTView(handle()).setRotation(kHandleRotation);
    KTAnalytics::shared().tagEvent(QStringLiteral("Options Saved"));
    // Reads the text again, in case it changed on the same recipe object since setRecipe().
    formatIngredients();
}
