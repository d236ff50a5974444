/*
 * Works out which featured card a scroll position or a flick selects and the offset that shows it.
 * Card positions follow from the fixed card width, so an index is found by division and no view is
 * consulted. Results depend only on the arguments and the constants.
 */
#include "KTFeaturedScrollMath.h"

#include <algorithm>
#include <cmath>

int KTFeaturedScrollMath::sectionInset(qreal frameWidth) const
{
    // A phone frame 600 wide holds two cards of 249, leaving 102 for three gaps of 34.
    const int k = int(frameWidth / c.cardWidth);
    return int((frameWidth - k * c.cardWidth) / (k + 1));
}

int KTFeaturedScrollMath::trackedIndex(qreal offsetX, qreal previousOffsetX, qreal frameWidth, int count) const
{
    if (count <= 0)
        return -1;
    const qreal back = previousOffsetX > offsetX ? c.backwardBias : 0;
    // On the phone at offset 150 in a frame 375 wide, the centre is 337.5, card 1; moving back,
    // 337.5 − 124 = 213.5 gives card 0.
    const int index = int(std::floor((offsetX + frameWidth * 0.5 - back) / c.cardWidth));
    return std::clamp(index, 0, count - 1);
}

int KTFeaturedScrollMath::flickTargetIndex(qreal velocity, int start, int tracked, int selectedRecipeIndex, int count)
{
    if (count <= 0)
        return -1;
    // With nothing selected there is no card to come back to but the one the drag began on.
    const auto orStart = [start](int index) { return index >= 0 ? index : start; };
    int target;
    if (velocity == 0) {
        target = orStart(selectedRecipeIndex);
    } else {
        const int step = int(std::lround(velocity * 0.65));
        // From card 1 of ten, a velocity of 5 rounds to three cards and aims at 4; the limit below
        // makes it 3.
        target = step == 0 ? orStart(tracked) : std::clamp(start + step, 0, count - 1);
    }
    return std::clamp(std::clamp(target, start - 2, start + 2), 0, count - 1);
}

qreal KTFeaturedScrollMath::cardOffset(int index, int count, int inset, qreal frameWidth, qreal contentWidth) const
{
    if (index <= 0)
        return 0;
    if (index == count - 1)
        return std::max<qreal>(0, contentWidth - frameWidth);
    return (inset + index * c.cardWidth) - (frameWidth - c.cardWidth) / 2;
}

qreal KTFeaturedScrollMath::centringOffset(qreal cardX, qreal cardWidth, qreal frameWidth)
{
    return std::max<qreal>(0, cardX - (frameWidth - cardWidth) / 2);
}

QSizeF KTFeaturedScrollMath::gridItemSize(int index, QSizeF base, bool isTablet)
{
    if (isTablet && index % 3 == 2)
        base.setWidth(base.width() + 1);
    return base;
}
