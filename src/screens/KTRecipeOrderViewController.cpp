// The order screen's recipe: its labels, the kit's ingredient lines, the cart reset and the
// price per person.
#include "KTRecipeOrderViewController.h"

#include "KTCheckoutPantryViewController.h"
#include "KTIngredientCell.h"
#include "presentation/KTNotificationObserver.h"
#include "presentation/KTStoryboardSegue.h"
#include "ordering/KTPurchaseManager.h"
#include "model/KTPantry.h"
#include "model/KTRecipe.h"
#include "platform/KTLocalized.h"

#include <algorithm>
#include <cmath>

namespace {
const QString kPantrySegue = QStringLiteral("SegueToCheckoutPantry");
}

KTRecipeOrderViewController::KTRecipeOrderViewController(QQuickItem *parent)
    : KTBaseViewController(parent)
{
    // The callback may use this object's members because the observer is tied to its appearances:
    // viewWillAppear() calls observe() and viewWillDisappear() calls stop().
    cartObserver = new KTNotificationObserver(this, KTPurchaseManager::kCartUpdateNotification,
                                              [this](const KTNotification &) { _onCartUpdate(); });
}

KTRecipeOrderViewController::~KTRecipeOrderViewController()
{
    // Serving a null table here ends this object's role as data source and delegate while its own
    // overrides can still be called.
    setIngredientsTable(nullptr);
}

void KTRecipeOrderViewController::setInfoView(KTHorizUIView *view)
{
    if (view == _info_view)
        return;
    _info_view = view;
    if (view)
        view->setSpacing(kInfoSpacing);
    emit outletsChanged();
}

void KTRecipeOrderViewController::setIngredientsTable(KTTableView *table)
{
    if (KTTableView::serve(_ingredients_table, table, this, this))
        emit outletsChanged();
}

QStringList KTRecipeOrderViewController::kitIngredients(const QString &ingredientsText, const QStringList &pantryNames)
{
    QStringList lowerNames;
    for (const QString &name : pantryNames) {
        // An empty name occurs in every line: it names no ingredient.
        if (!name.isEmpty())
            lowerNames.append(name.toLower());
    }
    QStringList lines;
    // Splitting keeps empty parts, so an empty text yields one empty line, not an empty list.
    for (const QString &line : ingredientsText.split(QLatin1Char('\n'))) {
        const QString lower = line.toLower();
        // A name may stand anywhere in the line: with the pantry name "Olive Oil", "2 tbsp olive
        // oil" is left out and "1 lemon" stays.
        const bool isPantryOption = std::any_of(lowerNames.cbegin(), lowerNames.cend(),
                                                [&](const QString &name) { return lower.contains(name); });
        if (!isPantryOption)
            lines.append(line);
    }
    return lines;
}

int KTRecipeOrderViewController::pricePerPerson(float cartTotal, int servings)
{
    // Both limits apply before the division, so it never divides by zero. A total of 50 for 4
    // servings gives 12.5, which rounds to 13; a total of -5 gives 0.
    const float perPerson = std::max(cartTotal, 0.0f) / float(std::max(servings, 1));
    return int(std::lround(perPerson));
}

int KTRecipeOrderViewController::pantryCount() const
{
    return _recipe ? int(_recipe->pantry().size()) : 0;
}

void KTRecipeOrderViewController::setRecipe(const std::shared_ptr<KTRecipe> &recipe)
{
    // Setting the same recipe again must keep the cart as the user has filled it, so only the
    // pantry list is told. This also covers setting null while there is no recipe.
    if (recipe == _recipe) {
        if (_pantry_list)
            _pantry_list->setRecipe(recipe);
        return;
    }
    // Stored before the steps below, since fillForRecipe() and resetCart() both read the member
    // and not the argument.
    _recipe = recipe;
    // The card of an order for another recipe is not to be reused for this one.
    KTPurchaseManager::clearPaymentInfo();
    fillForRecipe();
    resetCart();
    if (_pantry_list)
        _pantry_list->setRecipe(recipe);
    // Sent after the texts and the ingredient lines are filled, because properties bound to this
    // signal read them at once.
    emit recipeChanged();
    // The labels' widths follow their new texts: the row centres them again.
    if (_info_view)
        _info_view->polish();
}

void KTRecipeOrderViewController::fillForRecipe()
{
    prepTimeText = KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "ORDER_PREP_TIME")).arg(_recipe ? _recipe->prepTime() : 0);
    totalTimeText = KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "ORDER_COOK_TIME")).arg(_recipe ? _recipe->totalTime() : 0);
    servingSizeText = KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "ORDER_SERVES")).arg(_recipe ? _recipe->servingSize() : 0);
    // A product without a name adds an empty string, which kitIngredients() skips.
    QStringList pantryNames;
    if (_recipe) {
        for (const auto &product : _recipe->pantry())
            pantryNames.append(product->name().value_or(QString()));
    }
    // Without a recipe the list has no rows at all.
    _ingredients = _recipe ? kitIngredients(_recipe->ingredientsText().value_or(QString()), pantryNames) : QStringList();
    // The table's rows come from _ingredients, so it reloads only after the new list is in place.
    if (_ingredients_table)
        _ingredients_table->reloadData();
}

void KTRecipeOrderViewController::resetCart()
{
    KTPurchaseManager::discount(nullptr);
    KTPurchaseManager::emptyCart();
    // With no recipe nothing is added, and the cart stays as emptyCart() left it.
    if (_recipe)
        KTPurchaseManager::addToCart(_recipe, 1);
}

void KTRecipeOrderViewController::_onCartUpdate()
{
    // The serving count is raised to at least 1 here as well, so the text names the same number
    // that the price was divided by.
    const int servings = std::max(_recipe ? _recipe->servingSize() : 0, 1);
    const QString price = KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "ORDER_PRICE_PER_PERSON"))
                              .arg(pricePerPerson(KTPurchaseManager::cartTotal(), servings))
                              .arg(servings);
    // Many cart changes round to the same text: for 4 servings, totals of 50 and 51 both give 13,
    // and the second sends no signal.
    if (price == totalPriceText)
        return;
    totalPriceText = price;
    emit totalPriceChanged();
}

void KTRecipeOrderViewController::viewWillAppear(bool animated)
{
    KTBaseViewController::viewWillAppear(animated);
    cartObserver->observe(nullptr);
    // Cart changes made while the observer was stopped were not seen, so the price is worked out
    // afresh on each appearance.
    _onCartUpdate();
}

void KTRecipeOrderViewController::viewWillDisappear(bool animated)
{
    cartObserver->stop();
    KTBaseViewController::viewWillDisappear(animated);
}

void KTRecipeOrderViewController::prepareForSegue(KTStoryboardSegue &segue, QObject *sender)
{
    KTBaseViewController::prepareForSegue(segue, sender);
    if (segue.identifier() != kPantrySegue)
        return;
    // The cast gives null for a controller of another type, and the pantry list is then treated as
    // absent.
    _pantry_list = qobject_cast<KTCheckoutPantryViewController *>(segue.destinationViewController());
    // The list may be embedded after the recipe was set, so it gets the current one here; later
    // recipes reach it through setRecipe().
    if (_pantry_list)
        _pantry_list->setRecipe(_recipe);
}

int KTRecipeOrderViewController::numberOfRowsInSection(KTTableView *tableView, int section)
{
    return tableView == _ingredients_table && section == 0 ? int(_ingredients.size()) : 0;
}

void KTRecipeOrderViewController::cellForRowAtIndexPath(KTTableView *tableView, KTTableViewCell *cell, const KTIndexPath &indexPath)
{
    auto *row = qobject_cast<KTIngredientCell *>(cell);
    // The cast also gives null for a null cell, so a foreign table or cell is left untouched.
    if (tableView != _ingredients_table || !row)
        return;
    // value() gives an empty string for a row past the end, where operator[] would require a valid
    // index.
    row->setLabel(_ingredients.value(indexPath.row));
}

qreal KTRecipeOrderViewController::heightForHeaderInSection(KTTableView *tableView, int section)
{
    return tableView == _ingredients_table && section == 0 ? kSectionSpacing : 0;
}

qreal KTRecipeOrderViewController::heightForFooterInSection(KTTableView *tableView, int section)
{
    return tableView == _ingredients_table && section == 0 ? kSectionSpacing : 0;
}
