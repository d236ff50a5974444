/*
 * Holds the recipe of a side panel and limits how far the panel slides on a phone. A tablet, a
 * missing anchor or no direction leaves the base class's bounds in place.
 */
#include "KTRecipeMenuViewController.h"

#include "model/KTRecipe.h"
#include "platform/KTIdiom.h"

KTRecipeMenuViewController::KTRecipeMenuViewController(QQuickItem *parent)
    : KTMenuViewController(parent)
    , phoneLayout(KTDeviceIdiom::current() != KTIdiom::Tablet)
{
}

void KTRecipeMenuViewController::setRecipe(const std::shared_ptr<KTRecipe> &recipe)
{
    shownRecipe = recipe;
}

void KTRecipeMenuViewController::_updateBounds()
{
    // The base also refreshes the anchor's origin, which the slides keep their y from.
    KTMenuViewController::_updateBounds();
    if (!phoneLayout || anchorView().isNull() || direction() == None)
        return;
    const int parentHeight = turnedParentHeight();
    const int width = int(KTView(this).frame().width());
    // With a turned height of 400 and a panel 300 wide, the right edge gives 100 to 366 and the
    // left edge -266 to 0.
    if (direction() == RightEdge)
        setBounds(parentHeight - width, parentHeight - kStripWidth);
    else
        setBounds(kStripWidth - width, width > kStripWidth ? 0 : kStripWidth);
}

int KTRecipeMenuViewController::turnedParentHeight() const
{
    QQuickItem *parent = anchorView().superview().item();
    if (!parent)
        return 0;
    const QRectF bounds = parent->boundingRect();
    QQuickItem *outer = parent->parentItem();
    // Mapping the bounds outward applies the parent's rotation, so a quarter turn swaps width and
    // height.
    return int(outer ? parent->mapRectToItem(outer, bounds).height() : parent->mapRectToScene(bounds).height());
}
