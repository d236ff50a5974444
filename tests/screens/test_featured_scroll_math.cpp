// The main screen's list arithmetic with plain numbers: insets, tracking, flick targets and
// the offsets they lead to.
#include "screens/KTFeaturedScrollMath.h"

#include <gtest/gtest.h>

namespace {
// Checks KTFeaturedScrollMath with a phone card of 249 and a tablet card of 640, without a table
// on screen. An inset places the first card, an offset gives the tracked card, a flick's velocity
// picks a target card, and that card's index turns back into an offset. Indexes are clamped to the
// list and offsets to the content, and an empty list answers −1.
const KTFeaturedScrollMath phone(KTFeaturedScrollMath::phone());
const KTFeaturedScrollMath tablet(KTFeaturedScrollMath::tablet());
}

// With n whole cards in the frame the free width is shared among n + 1 gaps: two cards in 568
// leave 70, and 70 / 3 is cut to 23.
TEST(FeaturedScrollMath, InsetsCentreTheCardsThatFit)
{
    const struct {
        const KTFeaturedScrollMath &math;
        qreal frame;
        int inset;
    } cases[] = {
        {phone, 320, 35},     // one card, (320 - 249) / 2 truncated
        {tablet, 1024, 192},  // one card, (1024 - 640) / 2
        {phone, 568, 23},     // two cards: (568 - 498) / 3 truncated
        {phone, 200, 200},    // no whole card: the frame itself
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.math.sectionInset(c.frame), c.inset) << c.frame;
}

// The index is the frame's centre divided by the card width. Moving backwards takes 124 off the
// centre first, so at offset 700 the result is 736 / 249, card 2, where moving forwards gives 860
// / 249, card 3.
TEST(FeaturedScrollMath, TrackingFollowsTheCentreWithABiasBackwards)
{
    const struct {
        qreal offset, previous;
        int count, index;
    } cases[] = {
        {700, 600, 20, 3},  // forward: (700 + 160) / 249
        {700, 800, 20, 2},  // backward: (700 + 160 - 124) / 249
        {0, 0, 20, 0},
        {5000, 4000, 5, 4}, // past the end: the last card
        {0, 300, 5, 0},     // back before the start: the first card
    };
    for (const auto &c : cases)
        EXPECT_EQ(phone.trackedIndex(c.offset, c.previous, 320, c.count), c.index) << c.offset << " from " << c.previous;
    EXPECT_EQ(phone.trackedIndex(700, 600, 320, 0), -1) << "an empty list tracks nothing";
}

// The velocity times 0.65 is rounded and capped at two cards from the start. At no speed the
// selected recipe's card is the target, under the same cap: from card 3, a selected card 6 gives
// 5.
TEST(FeaturedScrollMath, AFlickMovesAtMostTwoCards)
{
    const struct {
        const char *what;
        qreal velocity;
        int start, tracked, selectedRecipe, count, target;
    } cases[] = {
        {"fast forward: step 7, two cards", 10, 3, 3, 3, 20, 5},
        {"1.3 rounds to one card", 2, 3, 3, 3, 20, 4},
        {"0.325 rounds to none: the tracked card", 0.5, 3, 4, 3, 20, 4},
        {"no speed: the selected recipe's card", 0, 3, 4, 6, 20, 5},
        {"no speed, nothing selected: the start", 0, 3, 4, -1, 20, 3},
        {"slow, nothing tracked: the start", 0.5, 3, -1, -1, 20, 3},
        {"fast back from card 1: the first card", -10, 1, 1, 1, 20, 0},
        {"forward from card 18: the last card", 3, 18, 18, 18, 20, 19},
        {"a half step rounds away from zero", -0.7692307692307693, 5, 5, 5, 20, 4},
    };
    for (const auto &c : cases)
        EXPECT_EQ(KTFeaturedScrollMath::flickTargetIndex(c.velocity, c.start, c.tracked, c.selectedRecipe, c.count), c.target)
            << c.what;
    EXPECT_EQ(KTFeaturedScrollMath::flickTargetIndex(10, 0, 0, -1, 0), -1) << "an empty list has no target";
}

// Card 3 on the phone sits at 35 + 3 × 249 = 782, less half the free width of 35.5, which is
// 746.5. Card 0 would come to −0.5 and is held at 0; card 19 would come to 4730.5 and is held at
// the content's end, 4730.
TEST(FeaturedScrollMath, TargetOffsetsCentreTheCardExceptAtTheEnds)
{
    const struct {
        const KTFeaturedScrollMath &math;
        int index, count, inset;
        qreal frame, content, offset;
    } cases[] = {
        {phone, 3, 20, 35, 320, 35 * 2 + 20 * 249, 746.5},
        {tablet, 3, 20, 192, 1024, 192 * 2 + 20 * 640, 1920},
        {phone, 0, 20, 35, 320, 35 * 2 + 20 * 249, 0},
        {phone, 19, 20, 35, 320, 35 * 2 + 20 * 249, 35 * 2 + 20 * 249 - 320},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(c.math.cardOffset(c.index, c.count, c.inset, c.frame, c.content), c.offset) << c.index;
}

TEST(FeaturedScrollMath, CentringNeverGoesBeforeTheStartAndTabletGridsWidenEveryThirdItem)
{
    // 35 − 35.5 is below zero, so the offset stays at the start.
    EXPECT_DOUBLE_EQ(KTFeaturedScrollMath::centringOffset(35, 249, 320), 0);
    EXPECT_DOUBLE_EQ(KTFeaturedScrollMath::centringOffset(35 + 2 * 249, 249, 320), 497.5);
    const QSizeF base(330, 190);
    for (int index : {0, 1, 3, 4})
        EXPECT_EQ(KTFeaturedScrollMath::gridItemSize(index, base, true), base) << index;
    // The indexes with remainder 2 when divided by 3 get one extra unit of width; the height is
    // unchanged.
    for (int index : {2, 5, 8})
        EXPECT_EQ(KTFeaturedScrollMath::gridItemSize(index, base, true), QSizeF(331, 190)) << index;
    EXPECT_EQ(KTFeaturedScrollMath::gridItemSize(2, base, false), base) << "a phone keeps the size";
}
