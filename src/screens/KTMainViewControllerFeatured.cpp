// The main screen as the data source and delegate of its lists: filling the cards, the
// featured selection, its tracking while dragging and where a drag ends.
#include "KTMainViewController.h"

#include "KTFeaturedRecipeViewCell.h"
#include "KTRecipeViewCell.h"
#include "model/KTRecipe.h"

#include <algorithm>

int KTMainViewController::numberOfRowsInSection(KTTableView *tableView, int)
{
    if (tableView == _featured_scroller)
        return int(_featured.size());
    if (tableView == _recipes_scroller)
        return int(_filtered_recipes.size());
    return 0;
}

void KTMainViewController::cellForRowAtIndexPath(KTTableView *tableView, KTTableViewCell *cell, const KTIndexPath &indexPath)
{
    const int n = indexPath.row;
    if (tableView == _featured_scroller && n < _featured.size()) {
        auto *card = qobject_cast<KTFeaturedRecipeViewCell *>(cell);
        if (!card)
            return;
        card->setRecipe(_featured.at(n));
        card->setIndex(n);
        card->setActive(card == _selected);
        if (!_selected && n == (pendingSelection >= 0 ? pendingSelection : 0)) {
            pendingSelection = -1;
            _setSelectedCell(card, n == 0);
        }
        return;
    }
    if (tableView == _recipes_scroller && n < _filtered_recipes.size()) {
        auto *card = qobject_cast<KTRecipeViewCell *>(cell);
        if (!card)
            return;
        card->setRecipe(_filtered_recipes.at(n));
        card->setIndex(n);
        card->setWidth(recipeItemSizeAt(n).width());
    }
}

KTFeaturedRecipeViewCell *KTMainViewController::featuredCellAt(int index) const
{
    if (!_featured_scroller)
        return nullptr;
    return qobject_cast<KTFeaturedRecipeViewCell *>(_featured_scroller->cellForRowAtIndexPath({0, index}));
}

KTRecipeViewCell *KTMainViewController::recipeCellAt(int index) const
{
    if (!_recipes_scroller)
        return nullptr;
    return qobject_cast<KTRecipeViewCell *>(_recipes_scroller->cellForRowAtIndexPath({0, index}));
}

KTFeaturedRecipeViewCell *KTMainViewController::selectedCell() const
{
    return _selected;
}

int KTMainViewController::selectedIndex() const
{
    return _selected ? _selected->row() : -1;
}

void KTMainViewController::_setSelectedCell(KTFeaturedRecipeViewCell *cell, bool scroll)
{
    if (cell != _selected) {
        if (_selected)
            _selected->setActive(false);
        _selected = cell;
        if (cell)
            cell->setActive(true);
        const auto recipe = cell ? cell->recipe() : nullptr;
        setFeaturedTitle(recipe ? recipe->name().value_or(QString()) : QString());
    }
    // No card, no place to scroll to: the list stays where it is.
    if (!scroll || !cell)
        return;
    scrollFeaturedTo(centredFeaturedOffset(cell->row()));
}

// From the card's place in the list rather than its frame, which a reused or unmade cell may
// not have.
qreal KTMainViewController::centredFeaturedOffset(int index) const
{
    const qreal frameWidth = _featured_scroller && _featured_scroller->view() ? _featured_scroller->view()->width() : 0;
    return KTFeaturedScrollMath::centringOffset(_inset + index * featuredCardWidth(), featuredCardWidth(), frameWidth);
}

void KTMainViewController::_setSelectedIndex(int index, bool scroll)
{
    if (auto *cell = featuredCellAt(index)) {
        _setSelectedCell(cell, scroll);
        return;
    }
    _setSelectedCell(nullptr, false);
    if (!scroll || index < 0 || index >= _featured.size() || !_featured_scroller)
        return;
    // Off screen: scroll to where the card will be, and select it once it is laid out there.
    pendingSelection = index;
    scrollFeaturedTo(centredFeaturedOffset(index), [this, index] {
                         if (pendingSelection != index)
                             return;
                         if (auto *cell = featuredCellAt(index)) {
                             pendingSelection = -1;
                             _setSelectedCell(cell, false);
                         }
                     });
}

void KTMainViewController::scrollFeaturedTo(qreal x, std::function<void()> done)
{
    if (!_featured_scroller)
        return;
    const qreal target = std::min(x, _featured_scroller->maximumContentOffset().x());
    if (qFuzzyCompare(1 + target, 1 + _featured_scroller->contentOffset().x())) {
        if (done)
            done();
        return;
    }
    // The screen's own move: the scroll callbacks do not track it.
    _ignore_scroll = true;
    QPointer<KTMainViewController> guard(this);
    _featured_scroller->animateContentOffset(QPointF(target, 0), kScrollSeconds, QEasingCurve::Linear,
                                             [guard, done = std::move(done)] {
                                                 if (!guard)
                                                     return;
                                                 guard->_ignore_scroll = false;
                                                 guard->_offset = guard->_featured_scroller->contentOffset();
                                                 if (done)
                                                     done();
                                             });
}

void KTMainViewController::scrollViewDidScroll(KTTableView *tableView)
{
    // A finger moving the grid puts the keyboard away; the screen's own return to the start
    // after each search answer must not, or typing would stop at every answer.
    if (tableView == _recipes_scroller) {
        if (tableView->isDragging())
            resignSearchBox();
        return;
    }
    if (tableView != _featured_scroller || _ignore_scroll || _featured.isEmpty())
        return;
    const QPointF offset = tableView->contentOffset();
    const int index = math.trackedIndex(offset.x(), _offset.x(), tableView->view()->width(), int(_featured.size()));
    _setSelectedIndex(index, false);
    _offset = offset;
}

void KTMainViewController::scrollViewWillBeginDragging(KTTableView *tableView)
{
    if (tableView != _featured_scroller)
        return;
    // A drag takes over from a scroll the screen started.
    _ignore_scroll = false;
    pendingSelection = -1;
    showMainMenu(false);
    _scroll_starting_index = _selected ? _selected->row() : 0;
}

void KTMainViewController::scrollViewWillEndDragging(KTTableView *tableView, QPointF velocity, QPointF *targetContentOffset)
{
    if (tableView != _featured_scroller || _ignore_scroll || _featured.isEmpty())
        return;
    const int count = int(_featured.size());
    const int s = _scroll_starting_index;
    const int t = KTFeaturedScrollMath::flickTargetIndex(velocity.x(), s, selectedIndex(),
                                                         _selected ? indexOfRecipe(_featured, _selected->recipe()) : -1, count);
    const QPointF target(math.cardOffset(t, count, _inset, tableView->view()->width(), tableView->contentSize().width()), 0);
    if (t != s) {
        *targetContentOffset = target;
        return;
    }
    // Back to the card the drag began on: stop at once, then slide there.
    *targetContentOffset = tableView->contentOffset();
    tableView->animateContentOffset(target, kScrollSeconds, QEasingCurve::InOutQuad);
}

void KTMainViewController::didSelectRowAtIndexPath(KTTableView *tableView, const KTIndexPath &indexPath)
{
    if (tableView == _featured_scroller) {
        if (_selected && indexPath.row == _selected->row())
            showDetailView(true);
        else
            _setSelectedIndex(indexPath.row, true);
        return;
    }
    if (tableView != _recipes_scroller || indexPath.row >= _filtered_recipes.size())
        return;
    QRectF frame;
    if (auto *cell = recipeCellAt(indexPath.row); cell && _recipe_detail_view)
        frame = cell->mapRectToItem(_recipe_detail_view, cell->boundingRect());
    // The list, not the cell: a cell refreshed in place may still show an earlier result.
    showDetailViewForRecipe(_filtered_recipes.at(indexPath.row), frame);
    resignSearchBox();
}
