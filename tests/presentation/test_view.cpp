/*
 * Checks the view facade and its animations against bare QQuickItems, with no window. One test
 * covers geometry, parentage and a destroyed item; the others cover a delayed animation, an
 * immediate one and one whose item dies midway. The timed cases wait through QTest, which keeps
 * the event loop running so the animations can advance.
 */
#include "presentation/KTView.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace {
TEST(View, FrameBoundsAndConversionFollowTheItem)
{
    QQuickItem root;
    auto *child = new QQuickItem(&root);
    KTView view(child);
    view.setFrame(QRectF(10, 20, 100, 50));
    EXPECT_EQ(view.frame(), QRectF(10, 20, 100, 50));
    EXPECT_EQ(view.bounds(), QRectF(0, 0, 100, 50));
    EXPECT_EQ(view.superview(), KTView(&root));
    EXPECT_EQ(KTView(&root).subviews(), QList<KTView>{view});
    // The child sits at (10, 20) in root, so the point (1, 2) becomes (11, 22) and the size stays
    // 3 by 4.
    EXPECT_EQ(view.convertRectToView(QRectF(1, 2, 3, 4), KTView(&root)), QRectF(11, 22, 3, 4));
    EXPECT_TRUE(view.isDescendantOf(KTView(&root)));
    view.removeFromSuperview();
    EXPECT_TRUE(view.superview().isNull());
    delete child;
    EXPECT_TRUE(view.isNull()) << "the facade lets go of a destroyed item";
    view.setFrame(QRectF(1, 1, 1, 1));
    EXPECT_EQ(view.frame(), QRectF());
}

TEST(ViewAnimation, WaitsForItsDelayAndCompletesOnce)
{
    QQuickItem item;
    KTView view(&item);
    view.setFrame(QRectF(0, 0, 10, 10));
    int completions = 0;
    QElapsedTimer clock;
    clock.start();
    // Duration comes first, then delay, in seconds: 200 ms of waiting, then 100 ms of movement.
    // The check after 120 ms therefore still falls inside the delay.
    KTViewAnimation(0.1, 0.2, QEasingCurve::Linear).frame(view, QRectF(100, 0, 10, 10)).alpha(view, 0.5).start([&] {
        ++completions;
    });
    EXPECT_EQ(view.animationsInFlight(), 1);
    QTest::qWait(120);
    EXPECT_EQ(view.frame().x(), 0) << "nothing moves during the delay";
    ASSERT_TRUE(QTest::qWaitFor([&] { return completions == 1; }, 2000));
    // Delay and duration add up to 300 ms; the bound leaves 10 ms for timer rounding.
    EXPECT_GE(clock.elapsed(), 290);
    EXPECT_EQ(view.frame(), QRectF(100, 0, 10, 10));
    EXPECT_EQ(view.alpha(), 0.5);
    EXPECT_EQ(view.animationsInFlight(), 0);
    QTest::qWait(50);
    EXPECT_EQ(completions, 1);
}

TEST(ViewAnimation, WithoutDurationAppliesAtOnce)
{
    QQuickItem item;
    KTView view(&item);
    bool completed = false;
    KTViewAnimation(0).scale(view, 2).rotation(view, 90).start([&] { completed = true; });
    EXPECT_TRUE(completed);
    EXPECT_EQ(view.scale(), 2);
    EXPECT_EQ(view.rotation(), 90);
}

TEST(ViewAnimation, AViewDestroyedMidwayEndsItsAnimationQuietly)
{
    auto item = std::make_unique<QQuickItem>();
    bool completed = false;
    KTViewAnimation(0.2).frame(KTView(item.get()), QRectF(50, 50, 10, 10)).start([&] { completed = true; });
    // Lands inside the 200 ms run; the 250 ms wait after the reset goes past its planned end.
    QTest::qWait(50);
    item.reset();
    QTest::qWait(250);
    EXPECT_FALSE(completed);
}
}
