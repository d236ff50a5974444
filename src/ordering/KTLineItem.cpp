/*
 * Stores a shared product and a count exactly as given; a null product stays null.
 */
#include "KTLineItem.h"

#include <utility>

KTLineItem::KTLineItem(std::shared_ptr<KTProduct> product, int quantity)
    : item(std::move(product))
    , count(quantity)
{
}

void KTLineItem::setProduct(std::shared_ptr<KTProduct> product)
{
    item = std::move(product);
}

void KTLineItem::setQuantity(int quantity)
{
    count = quantity;
}
