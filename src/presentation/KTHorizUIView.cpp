/*
 * Lays out its visible child items in a centred row, in child order, with a fixed gap between
 * them. Adding, hiding or changing the gap lays the row out at once, while width, child and
 * visibility changes go through polish() and updatePolish, which merge several changes into one
 * pass.
 */
#include "KTHorizUIView.h"

#include <cmath>

KTHorizUIView::KTHorizUIView(QQuickItem *parent)
    : QQuickItem(parent)
{
}

void KTHorizUIView::setSpacing(int spacing)
{
    if (gap == spacing)
        return;
    gap = spacing;
    layoutSubviews();
    emit spacingChanged();
}

void KTHorizUIView::addSubview(QQuickItem *view)
{
    if (!view)
        return;
    if (view->parentItem() != this)
        view->setParentItem(this);
    view->setVisible(true);
    layoutSubviews();
}

void KTHorizUIView::removeSubview(QQuickItem *view)
{
    if (!view)
        return;
    // The view is only hidden and stays a child, so adding it again shows it in its old place.
    view->setVisible(false);
    layoutSubviews();
}

void KTHorizUIView::layoutSubviews()
{
    const auto subviews = childItems();
    if (subviews.isEmpty())
        return;
    // Widths are summed as whole points, truncated at each step, as the row has always measured.
    int visibleWidth = 0;
    int visibleCount = 0;
    for (auto it = subviews.crbegin(); it != subviews.crend(); ++it) {
        if (!(*it)->isVisible())
            continue;
        visibleWidth = int(visibleWidth + (*it)->width());
        ++visibleCount;
    }
    // With nothing visible this is minus one gap, which does no harm because the loop below then
    // places nothing.
    const double total = visibleWidth + gap * (visibleCount - 1);
    const double left = std::round((width() - total) * 0.5);
    // Placement runs from the right edge back. In a row 200 wide with a gap of 10 and views of 50
    // and 30, total is 90 and left 55; the last view goes to 115, position drops to 50, and the
    // first goes to 55.
    double position = total;
    for (auto it = subviews.crbegin(); it != subviews.crend(); ++it) {
        QQuickItem *view = *it;
        if (!view->isVisible())
            continue;
        view->setX(left + position - view->width());
        position = std::trunc(position - (view->width() + gap));
    }
}

void KTHorizUIView::componentComplete()
{
    QQuickItem::componentComplete();
    layoutSubviews();
}

void KTHorizUIView::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.width() != oldGeometry.width())
        polish();
}

void KTHorizUIView::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    // Hidden subviews take no room, and a hidden row sees all of them as hidden: lay out again
    // once it shows.
    if (change == ItemChildAddedChange || change == ItemChildRemovedChange || change == ItemVisibleHasChanged)
        polish();
}

void KTHorizUIView::updatePolish()
{
    layoutSubviews();
}
