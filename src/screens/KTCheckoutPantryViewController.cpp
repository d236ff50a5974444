/*
 * Lists a recipe's pantry products and lets a tap put one in the cart or take it out. The cart is
 * the only record of what is selected: cells ask it when they are filled, and after each tap the
 * visible ones are set from it again. Setting a recipe refreshes the product list, which the table
 * callbacks then read by row.
 */
#include "KTCheckoutPantryViewController.h"

#include "KTPantryCell.h"
#include "ordering/KTPurchaseManager.h"
#include "model/KTPantry.h"
#include "model/KTRecipe.h"

KTCheckoutPantryViewController::KTCheckoutPantryViewController(QQuickItem *parent)
    : KTBaseViewController(parent)
{
}

KTCheckoutPantryViewController::~KTCheckoutPantryViewController()
{
    setTableView(nullptr);
}

void KTCheckoutPantryViewController::setTableView(KTTableView *tableView)
{
    if (KTTableView::serve(table, tableView, this, this))
        emit tableViewChanged();
}

void KTCheckoutPantryViewController::setRecipe(const std::shared_ptr<KTRecipe> &recipe)
{
    _recipe = recipe;
    reload();
}

void KTCheckoutPantryViewController::reload()
{
    // No recipe gives an empty list. The products are held as a copy, so a change to the recipe's
    // pantry shows only after another reload.
    products = _recipe ? _recipe->pantry() : QList<std::shared_ptr<KTPantry>>();
    if (table)
        table->reloadData();
}

KTPantryCell *KTCheckoutPantryViewController::visibleCell(int row) const
{
    return table ? qobject_cast<KTPantryCell *>(table->cellForRowAtIndexPath(KTIndexPath{0, row})) : nullptr;
}

void KTCheckoutPantryViewController::_onRowPress(int row)
{
    // Going through the table's own tap handling keeps one path for keyboard and touch.
    if (table)
        table->cellWasTapped(KTIndexPath{0, row});
}

int KTCheckoutPantryViewController::numberOfRowsInSection(KTTableView *, int section)
{
    return section == 0 ? int(products.size()) : 0;
}

void KTCheckoutPantryViewController::cellForRowAtIndexPath(KTTableView *, KTTableViewCell *cell, const KTIndexPath &indexPath)
{
    auto *row = qobject_cast<KTPantryCell *>(cell);
    // value() gives a null pointer for a row outside the list, which the next test catches.
    const auto product = products.value(indexPath.row);
    if (!row || !product)
        return;
    row->setItem(product);
    row->setSelected(KTPurchaseManager::inCart(product));
}

// The list's own selection marks one row at a time; here every row stands for its product's
// place in the cart, so a tap on a selected row deselects it and all rows follow the cart.
void KTCheckoutPantryViewController::didSelectRowAtIndexPath(KTTableView *, const KTIndexPath &indexPath)
{
    const auto product = products.value(indexPath.row);
    if (!product)
        return;
    if (KTPurchaseManager::inCart(product))
        KTPurchaseManager::removeFromCart(product);
    else
        KTPurchaseManager::addToCart(product, 1);
    showCartSelection();
}

void KTCheckoutPantryViewController::showCartSelection()
{
    if (!table)
        return;
    // Rows off screen need no update here, since cellForRowAtIndexPath asks the cart when it fills
    // them.
    for (KTTableViewCell *cell : table->visibleCells()) {
        if (auto *row = qobject_cast<KTPantryCell *>(cell))
            row->setSelected(row->item() && KTPurchaseManager::inCart(row->item()));
    }
}
