#pragma once

#include "KTRecipeMenuViewController.h"

#include <QString>

// The class player's ingredients panel, at its edge: the recipe's whole ingredients text, and
// the sharing e-mail of the recipe.
class KTRecipeIngredientsMenuViewController : public KTRecipeMenuViewController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString ingredientsText READ ingredientsText NOTIFY ingredientsTextChanged)

public:
    static constexpr double kHandleRotation = -90;

    explicit KTRecipeIngredientsMenuViewController(QQuickItem *parent = nullptr);

    QString ingredientsText() const { return text; }
    void setRecipe(const std::shared_ptr<KTRecipe> &recipe) override;
    // The text view shows the recipe's ingredients text as it is.
    void formatIngredients();
    // The HTML body of the sharing e-mail.
    QString sharingMarkup() const;

    Q_INVOKABLE void emailButtonPressed();

    void viewWillAppear(bool animated) override;

signals:
    void ingredientsTextChanged();

private:
    QString text;
};
