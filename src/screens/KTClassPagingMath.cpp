/*
 * Converts between steps and offsets using nothing but the arguments and the two constants given
 * at construction. A finished drag passes through flickTarget for its step and then restingOffset
 * for that step's offset. nearestStep goes the other way, comparing the resting offset of each
 * step with the one given. No state is kept between calls, so the heights passed in have to be the
 * current ones.
 */
#include "KTClassPagingMath.h"

#include <algorithm>
#include <cmath>

float KTClassPagingMath::indexToY(int index, qreal frameHeight) const
{
    const float base = float(c.lead) + float(index) * float(c.pitch);
    const double correction = 0.7 * (double(frameHeight) - double(c.pitch));
    return float(double(base) - correction);
}

int KTClassPagingMath::flickTarget(qreal velocity, int start, int current, int count)
{
    if (count <= 0)
        return -1;
    // std::lround takes halves away from zero.
    const long step = velocity != 0 ? std::lround(velocity * 0.65) : 0;
    // A velocity of 0.8 gives 0.52, which rounds to one page; 0.7 gives 0.455, which rounds to
    // none and keeps `current`.
    const int target = step != 0 ? std::clamp(int(start + step), 0, count - 1) : current;
    // The list's bounds come last because `start` itself may lie outside them: with start 5 and
    // three steps, the page limit gives 4 and the list limit 2.
    return std::clamp(std::clamp(target, start - 1, start + 1), 0, count - 1);
}

qreal KTClassPagingMath::restingOffset(int index, int count, qreal frameHeight, qreal contentHeight) const
{
    const qreal end = std::max<qreal>(0, contentHeight - frameHeight);
    if (index <= 0)
        return 0;
    if (index >= count - 1)
        return end;
    // On the phone, step 2 in a frame 661 high: 35 + 2·261 = 557, less 0.7·400 = 280, rests at
    // 277.
    return std::clamp<qreal>(indexToY(index, frameHeight), 0, end);
}

int KTClassPagingMath::nearestStep(qreal offset, int count, qreal frameHeight, qreal contentHeight) const
{
    int nearest = -1;
    qreal distance = 0;
    for (int index = 0; index < count; ++index) {
        const qreal d = std::abs(restingOffset(index, count, frameHeight, contentHeight) - offset);
        // The strict comparison leaves a tie with the earlier step.
        if (nearest < 0 || d < distance) {
            nearest = index;
            distance = d;
        }
    }
    return nearest;
}

KTClassPagingMath::DragEnd KTClassPagingMath::dragEnd(qreal velocity, int start, int current, int count,
                                                      qreal frameHeight, qreal contentHeight) const
{
    const int target = flickTarget(velocity, start, current, count);
    if (target < 0)
        return {-1, 0, false};
    return {target, restingOffset(target, count, frameHeight, contentHeight), target == start};
}

// On the phone a frame 361 high gives 35 − 0.2·100 = 15; from 436 up the inset is 0.
qreal KTClassPagingMath::leadingInset(qreal frameHeight) const
{
    // A step at indexToY shows c − lead + 0.7·(H − h) from the top; centred means (H − h) / 2.
    return std::max<qreal>(0, c.lead - 0.2 * (frameHeight - c.pitch));
}

qreal KTClassPagingMath::trailingInset(qreal frameHeight) const
{
    return std::max<qreal>(0, (frameHeight - c.pitch) / 2);
}
