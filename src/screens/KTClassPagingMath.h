#pragma once

#include <QtGlobal>

// The arithmetic of the class player's step pages, kept apart from the views so every rule can
// be checked with plain numbers: where a step rests, where a drag ends and which step an offset
// shows. Offsets run along the pages' axis, in points; velocities in points per millisecond.
class KTClassPagingMath
{
public:
    struct Constants {
        int pitch; // h: the distance between consecutive pages
        int lead;  // c: the leading offset of the first page
    };
    static Constants phone() { return {261, 35}; }
    static Constants tablet() { return {575, 96}; }
    static Constants forIdiom(bool isTablet) { return isTablet ? tablet() : phone(); }

    // Where a drag ends: the step made current, the offset the pages go to, and whether they
    // spring back to the step the drag began on (stopping at once, then sliding there).
    struct DragEnd {
        int target;
        qreal offset;
        bool springBack;
    };

    explicit KTClassPagingMath(Constants constants)
        : c(constants)
    {
    }
    const Constants &constants() const { return c; }

    // The offset that brings step `index` into its resting place in a page view `frameHeight`
    // high: c + i·h in single precision, the 0.7·(H − h) correction and the sum in double, the
    // result a float. It may lie before the start or past the end of the content.
    float indexToY(int index, qreal frameHeight) const;

    // The step a drag released at `velocity` lands on: one page at most from `start`, within
    // 0 … count − 1; `current` when the flick is too slow to turn a page. −1 for no steps.
    static int flickTarget(qreal velocity, int start, int current, int count);

    // Where the pages rest for a step: the first at 0, the last at the content's end, any other
    // at indexToY kept within the content.
    qreal restingOffset(int index, int count, qreal frameHeight, qreal contentHeight) const;

    // The step whose resting offset is nearest to `offset`; −1 for no steps.
    int nearestStep(qreal offset, int count, qreal frameHeight, qreal contentHeight) const;

    DragEnd dragEnd(qreal velocity, int start, int current, int count, qreal frameHeight, qreal contentHeight) const;

    // The space before the first page and after the last that lets every step rest centred
    // (the first and last as near as the content's ends allow).
    qreal leadingInset(qreal frameHeight) const;
    qreal trailingInset(qreal frameHeight) const;

private:
    Constants c;
};
