// The class player's page arithmetic with plain numbers: resting offsets, where a drag ends
// and which step an offset shows.
#include "screens/KTClassPagingMath.h"

#include <gtest/gtest.h>

namespace {
// Checks KTClassPagingMath against tables worked out by hand, with no window or scroll view. The
// two constants hold the phone and tablet measures, and contentHeight builds the scroll length
// that dragEnd, nearestStep and restingOffset need to place the last page. A drag goes from a
// velocity to a target step and then to the offset where that step rests. The steps' own places
// are clamped to the content, so the first and last pages break the plain pitch arithmetic.
const KTClassPagingMath phone(KTClassPagingMath::phone());
const KTClassPagingMath tablet(KTClassPagingMath::tablet());

// The scene's content: the leading space, n pages, the trailing space.
qreal contentHeight(const KTClassPagingMath &math, qreal frameHeight, int count)
{
    // Six phone pages in a 320-high frame give 6 × 261 plus 52.7 of insets, 1618.7 in all, so the
    // furthest offset is 1618.7 − 320 = 1298.7, which the last page is expected to reach.
    return math.leadingInset(frameHeight) + count * math.constants().pitch + math.trailingInset(frameHeight);
}
}

// indexToY gives the unclamped place, so step 0 comes out negative here. The comparison is made in
// float, with a tolerance of a few units in the last place.
TEST(ClassPagingMath, IndexToYMixesSingleAndDoublePrecision)
{
    const struct {
        const KTClassPagingMath &math;
        qreal frame;
        int index;
        float y;
    } cases[] = {
        {phone, 568, 0, -179.9f},   // 35 − 0.7 × 307: before the content's start
        {phone, 568, 5, 1125.1f},   // 35 + 5 × 261 − 214.9
        {phone, 320, 1, 254.7f},    // 35 + 261 − 41.3
        {tablet, 768, 0, -39.1f},   // 96 − 0.7 × 193
        {tablet, 768, 12, 6860.9f}, // 96 + 12 × 575 − 135.1
    };
    for (const auto &c : cases)
        EXPECT_FLOAT_EQ(c.math.indexToY(c.index, c.frame), c.y) << "step " << c.index << " in " << c.frame;
}

// The velocity times 0.65 is rounded to whole pages and held to one page either way: 20 × 0.65 =
// 13 still moves from step 2 to step 3. In these rows springBack is true exactly when the target
// is the starting step.
TEST(ClassPagingMath, ADragEndsOnePageAtMostFromWhereItBegan)
{
    const struct {
        const char *what;
        const KTClassPagingMath &math;
        qreal frame;
        int count, start;
        qreal velocity;
        int target;
        qreal offset;
        bool springBack;
    } cases[] = {
        {"no speed: back to the start", phone, 320, 6, 2, 0, 2, 515.7, true},
        {"0.76 × 0.65 = 0.494 rounds to none", phone, 320, 6, 2, 0.76, 2, 515.7, true},
        {"× 0.65 at exactly 0.5 rounds away from zero", phone, 320, 6, 2, 0.7692307692307693, 3, 776.7, false},
        {"× 0.65 at exactly −0.5 rounds away from zero", phone, 320, 6, 2, -0.7692307692307693, 1, 254.7, false},
        {"−0.769 × 0.65 = −0.49985 rounds to none", phone, 320, 6, 2, -0.769, 2, 515.7, true},
        {"a big flick forward: one page", phone, 320, 6, 2, 20, 3, 776.7, false},
        {"a big flick back: one page", phone, 320, 6, 2, -20, 1, 254.7, false},
        {"onto the first page: offset 0", phone, 320, 6, 1, -3, 0, 0, false},
        {"back from the first page: stays", phone, 320, 6, 0, -3, 0, 0, true},
        {"onto the last page: the content's end", phone, 320, 6, 4, 3, 5, 1298.7, false},
        {"on past the last page: stays at the end", phone, 320, 6, 5, 3, 5, 1298.7, true},
        {"a 568-high page view: the last page at the end, not at 1125.1", phone, 568, 6, 4, 2, 5, 1151.5, false},
        {"a 568-high page view: step 1 at 81.1", phone, 568, 6, 2, -2, 1, 81.1, false},
        {"tablet: a page back", tablet, 768, 6, 3, -1, 2, 1110.9, false},
        {"tablet: onto the last page", tablet, 768, 6, 4, 10, 5, 2835.9, false},
        {"one step: always it, at 0", phone, 320, 1, 0, 5, 0, 0, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The starting step is passed twice, as the start and as the current step, so a drag too
        // slow to turn a page returns to where it began.
        const auto end = c.math.dragEnd(c.velocity, c.start, c.start, c.count, c.frame, contentHeight(c.math, c.frame, c.count));
        EXPECT_EQ(end.target, c.target);
        EXPECT_NEAR(end.offset, c.offset, 0.01);
        EXPECT_EQ(end.springBack, c.springBack);
    }
    EXPECT_EQ(phone.dragEnd(5, 0, 0, 0, 320, 0).target, -1) << "no steps, no target";
}

TEST(ClassPagingMath, ASlowFlickKeepsTheCurrentStep)
{
    // Too slow to turn a page: the current step, still no more than a page from the start.
    EXPECT_EQ(KTClassPagingMath::flickTarget(0.2, 2, 3, 6), 3);
    // The current step 5 is three pages from the start at 2, so the result is held to 3.
    EXPECT_EQ(KTClassPagingMath::flickTarget(0, 2, 5, 6), 3);
}

TEST(ClassPagingMath, AnOffsetShowsTheStepWhoseRestingPlaceIsNearest)
{
    const qreal content568 = contentHeight(phone, 568, 6);
    const struct {
        const char *what;
        qreal offset;
        int step;
    } cases[] = {
        {"step 5's own resting place (round(1125.1 / 261) would say 4)", 1125.1, 5},
        {"the content's end", content568 - 568, 5},
        {"the start", 0, 0},
        {"step 2's resting place", 35 + 2 * 261 - 214.9, 2},
        {"just nearer step 3 than step 2", 35 + 2.5 * 261 - 214.9 + 1, 3},
    };
    for (const auto &c : cases)
        EXPECT_EQ(phone.nearestStep(c.offset, 6, 568, content568), c.step) << c.what;
    EXPECT_EQ(phone.nearestStep(100, 0, 568, 0), -1) << "no steps";
    EXPECT_EQ(phone.restingOffset(0, 6, 568, content568), 0) << "step 0 rests at the start, not at −179.9";
}
