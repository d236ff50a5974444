#pragma once

#include "KTCheckoutPantryViewController.h"
#include "presentation/KTBaseViewController.h"
#include "presentation/KTHorizUIView.h"
#include "presentation/KTTableView.h"

#include <QPointer>
#include <QStringList>

#include <memory>

class KTNotificationObserver;
class KTRecipe;

// Where an order starts, embedded below a recipe's detail: the recipe's times and servings, the
// price per person of the cart, the kit's ingredients (without those offered as pantry options)
// and the embedded pantry list. Taking a new recipe resets the cart to that recipe alone. The
// checkout goes through sign-in when no one is signed in.
class KTRecipeOrderViewController : public KTBaseViewController, public KTTableViewDataSource, public KTTableViewDelegate
{
    Q_OBJECT
    QML_ELEMENT
    // Outlets the scene assigns.
    Q_PROPERTY(KTHorizUIView *infoView READ infoView WRITE setInfoView NOTIFY outletsChanged)
    Q_PROPERTY(KTTableView *ingredientsTable READ ingredientsTable WRITE setIngredientsTable NOTIFY outletsChanged)
    // What the scene shows.
    Q_PROPERTY(QString prepTime READ prepTime NOTIFY recipeChanged)
    Q_PROPERTY(QString totalTime READ totalTime NOTIFY recipeChanged)
    Q_PROPERTY(QString servingSize READ servingSize NOTIFY recipeChanged)
    Q_PROPERTY(QString totalPrice READ totalPrice NOTIFY totalPriceChanged)
    Q_PROPERTY(int pantryCount READ pantryCount NOTIFY recipeChanged)
    Q_PROPERTY(int rowHeight READ rowHeight CONSTANT)

public:
    static constexpr int kRowHeight = 45;
    static constexpr int kSectionSpacing = 10;
    static constexpr int kInfoSpacing = 15;

    explicit KTRecipeOrderViewController(QQuickItem *parent = nullptr);
    ~KTRecipeOrderViewController() override;

    const std::shared_ptr<KTRecipe> &recipe() const { return _recipe; }
    void setRecipe(const std::shared_ptr<KTRecipe> &recipe);

    // The lines of an ingredients text that come in the kit: every line except those naming a
    // pantry product (compared in lower case); empty lines stay.
    static QStringList kitIngredients(const QString &ingredientsText, const QStringList &pantryNames);
    // The whole dollars per serving of a cart total, halves away from zero; a serving size of 0
    // or less counts as 1, and a total below 0 (a fixed discount above it) as 0.
    static int pricePerPerson(float cartTotal, int servings);

    KTHorizUIView *infoView() const { return _info_view; }
    void setInfoView(KTHorizUIView *view);
    KTTableView *ingredientsTable() const { return _ingredients_table; }
    void setIngredientsTable(KTTableView *table);
    KTCheckoutPantryViewController *pantryList() const { return _pantry_list; }
    const QStringList &ingredients() const { return _ingredients; }

    QString prepTime() const { return prepTimeText; }
    QString totalTime() const { return totalTimeText; }
    QString servingSize() const { return servingSizeText; }
    QString totalPrice() const { return totalPriceText; }
    int pantryCount() const;
    int rowHeight() const { return kRowHeight; }

    // Actions.
    // The checkout button: the checkout segue, through the gate.
    Q_INVOKABLE void _onCheckoutPress(QObject *sender = nullptr);
    Q_INVOKABLE void _onSupportPress();
    Q_INVOKABLE void _onSocialPress();

    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void prepareForSegue(KTStoryboardSegue &segue, QObject *sender) override;
    bool shouldPerformSegueWithIdentifier(const QString &identifier, QObject *sender) override;

    int numberOfRowsInSection(KTTableView *tableView, int section) override;
    void cellForRowAtIndexPath(KTTableView *tableView, KTTableViewCell *cell, const KTIndexPath &indexPath) override;
    qreal heightForHeaderInSection(KTTableView *tableView, int section) override;
    qreal heightForFooterInSection(KTTableView *tableView, int section) override;

signals:
    void outletsChanged();
    void recipeChanged();
    void totalPriceChanged();

private:
    void fillForRecipe();
    void resetCart();
    void _onCartUpdate();

    QPointer<KTHorizUIView> _info_view;
    QPointer<KTTableView> _ingredients_table;
    QPointer<KTCheckoutPantryViewController> _pantry_list;
    std::shared_ptr<KTRecipe> _recipe;
    QStringList _ingredients;
    QString prepTimeText;
    QString totalTimeText;
    QString servingSizeText;
    QString totalPriceText;
    KTNotificationObserver *cartObserver = nullptr;
};
