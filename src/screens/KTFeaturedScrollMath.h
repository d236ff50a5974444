#pragma once

#include <QPointF>
#include <QSizeF>

// The arithmetic of the main screen's lists, kept apart from the views so every rule can be
// checked with plain numbers: the card sizes by idiom, the featured list's insets, which card
// a scroll position selects, where a flick ends, and the grid's item sizes.
class KTFeaturedScrollMath
{
public:
    struct Constants {
        int cardWidth;      // W: a featured card, laid out edge to edge
        int backwardBias;   // B: how far a list moving back must pass a card before it is tracked
        int refreshedCells; // L: grid cells a new search result refreshes in place
    };
    static Constants phone() { return {249, 124, 4}; }
    static Constants tablet() { return {640, 320, 10}; }
    static Constants forIdiom(bool isTablet) { return isTablet ? tablet() : phone(); }

    explicit KTFeaturedScrollMath(Constants constants)
        : c(constants)
    {
    }
    const Constants &constants() const { return c; }

    // The left and right inset that centres as many whole cards as fit in the frame.
    int sectionInset(qreal frameWidth) const;

    // The card under the frame's centre while the list scrolls; a list moving back towards its
    // start (previous offset beyond the current one) takes the earlier card sooner.
    int trackedIndex(qreal offsetX, qreal previousOffsetX, qreal frameWidth, int count) const;

    // Where a drag released at `velocity` (points per ms, positive towards later cards) ends:
    // `start` is the card selected when the drag began, `tracked` the card selected now and
    // `selectedRecipeIndex` the place of the selected card's recipe in the list (-1 when none).
    // Never more than two cards from the start; -1 for an empty list.
    static int flickTargetIndex(qreal velocity, int start, int tracked, int selectedRecipeIndex, int count);

    // The offset that shows card `index` centred; the first and last cards rest at the ends.
    qreal cardOffset(int index, int count, int inset, qreal frameWidth, qreal contentWidth) const;

    // The offset that centres a card at `cardX` of width `cardWidth`, never before the start.
    static qreal centringOffset(qreal cardX, qreal cardWidth, qreal frameWidth);

    // A grid item: on a tablet every third item, starting with the third, is a point wider.
    static QSizeF gridItemSize(int index, QSizeF base, bool isTablet);

private:
    Constants c;
};
