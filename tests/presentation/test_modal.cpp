/*
 * Shows a modal panel over a container screen and takes it away again, checking its frame, the
 * container's input handlers and the keyboard's effect on it. ModalFixture loads the container
 * into a window and builds the panel from a separate scene in the same engine. A panel needs a
 * frame, a container, a place among the container's children and an anchor before it can be shown;
 * the segue does this in one call, and some tests do it by hand to control the resting frame.
 * Animated changes are awaited through the event loop, unanimated ones are checked at once.
 */
#include "presentation/KTModalSegue.h"
#include "presentation/KTModalViewController.h"
#include "presentation/KTStoryboard.h"
#include "platform/KTKeyboard.h"

#include "SceneCapture.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QQmlComponent>
#include <QTest>

#include <memory>

namespace {
// A container screen with three input handlers (the middle one disabled) in a window of a
// device's size, and a panel made from its own scene.
class ModalFixture
{
public:
    // On failure it leaves container or panel null, and the tests assert both before use. The
    // component is local, so its error text is copied out for their messages.
    explicit ModalFixture(QSize size)
        : scene(QUrl(KTStoryboard::sceneUrl(QStringLiteral("KTModalSampleContainer"))), size)
    {
        container = qobject_cast<KTBaseViewController *>(scene.root());
        if (!container)
            return;
        QQmlComponent component(scene.engine(), QUrl(KTStoryboard::sceneUrl(QStringLiteral("KTModalSamplePanel"))));
        panel = qobject_cast<KTModalViewController *>(component.create());
        errors = component.errorString();
    }

    // The keyboard frame is shared by the whole process, so it is cleared for the next test. The
    // panel has no other owner here and is deleted in the body, while the scene's engine and
    // container still exist.
    ~ModalFixture()
    {
        KTKeyboard::setFrame(QRectF());
        delete panel;
    }

    // The handler must exist in the container's scene, as the lookup is not checked for null.
    bool enabled(const char *handler) const
    {
        return container->findChild<QObject *>(QString::fromLatin1(handler))->property("enabled").toBool();
    }

    bool frameBecomes(const QRectF &frame, int timeoutMs = 2000)
    {
        return QTest::qWaitFor([&] { return panel->view().frame() == frame; }, timeoutMs);
    }

    SceneCapture scene;
    KTBaseViewController *container = nullptr;
    KTModalViewController *panel = nullptr;
    QString errors;
};

class ModalSegue : public ::testing::TestWithParam<QSize>
{
};

TEST_P(ModalSegue, SlidesThePanelUpOverItsScreenAndBackDown)
{
    ModalFixture f(GetParam());
    ASSERT_TRUE(f.container) << f.scene.errors().toStdString();
    ASSERT_TRUE(f.panel) << f.errors.toStdString();
    const qreal width = GetParam().width();
    const qreal height = GetParam().height();

    QElapsedTimer clock;
    clock.start();
    KTModalSegue(QStringLiteral("SegueToPanel"), f.container, f.panel).perform();
    // The anchor frame is the place to return to: same size, one screen height down.
    EXPECT_EQ(f.panel->anchorFrame(), QRectF(0, height, width, height)) << "it rests just below the screen";
    EXPECT_EQ(f.panel->container(), f.container);
    EXPECT_EQ(f.container->childViewControllers(), QList<KTBaseViewController *>{f.panel});
    EXPECT_TRUE(f.panel->isShowing());
    // Checked before any event runs, so the slide has not taken a step.
    EXPECT_EQ(f.panel->view().frame().y(), height) << "the slide starts below the screen";
    ASSERT_TRUE(f.frameBecomes(QRectF(0, 0, width, height)));
    // Fifty milliseconds of slack under the nominal time.
    EXPECT_GE(clock.elapsed(), 250) << "the slide takes 0.3 seconds";
    f.scene.save(QStringLiteral("modal-panel"));

    EXPECT_FALSE(f.enabled("tap"));
    EXPECT_FALSE(f.enabled("area"));
    f.panel->showModalAnimated(false);
    EXPECT_FALSE(f.panel->isShowing());
    EXPECT_TRUE(f.enabled("tap")) << "an enabled handler gets its state back";
    EXPECT_TRUE(f.enabled("area"));
    // Showing must therefore remember each handler's state. Enabling them all on hiding would
    // wrongly turn this one on.
    EXPECT_FALSE(f.enabled("drag")) << "one disabled before stays disabled";
    EXPECT_FALSE(f.panel->view().isHidden()) << "it stays visible while it slides away";
    ASSERT_TRUE(f.frameBecomes(QRectF(0, height, width, height)));
    // Waited for separately, since hiding may come a little after the frame arrives.
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.panel->view().isHidden(); }, 1000));
}

INSTANTIATE_TEST_SUITE_P(Devices, ModalSegue, ::testing::Values(SceneCapture::phoneSize, SceneCapture::tabletSize),
                         [](const ::testing::TestParamInfo<QSize> &info) {
                             return info.param == SceneCapture::tabletSize ? std::string("Tablet") : std::string("Phone");
                         });

class Modal : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(f.container) << f.scene.errors().toStdString();
        ASSERT_TRUE(f.panel) << f.errors.toStdString();
    }

    void showPanel()
    {
        KTModalSegue(QStringLiteral("SegueToPanel"), f.container, f.panel).perform();
        ASSERT_TRUE(f.frameBecomes(QRectF(0, 0, 320, 568)));
    }

    ModalFixture f{SceneCapture::phoneSize};
};

TEST_F(Modal, ShowingTwiceRunsOneAnimation)
{
    // Set up by hand instead of through the segue, so the show call under test is the first. The
    // frame comes before anchor(), which records it as the resting place.
    f.panel->view().setFrame(QRectF(0, 568, 320, 568));
    f.panel->setContainer(f.container);
    f.container->containerAddChildViewController(f.panel);
    f.panel->anchor();
    f.panel->showModalAnimated(true);
    f.panel->showModalAnimated(true);
    EXPECT_EQ(f.panel->view().animationsInFlight(), 1);
    // The unanimated call must neither jump the panel to its place nor cut the running slide
    // short.
    f.panel->showModal(true);
    EXPECT_EQ(f.panel->view().animationsInFlight(), 1) << "already showing: nothing to do";
}

TEST_F(Modal, WithoutAnimationThePanelJumpsToTheCentreAndBack)
{
    // Truncated to 201 by 101, then centred: the margins 59.5 and 233.5 round up.
    const QRectF resting(0, 568, 201.7, 101.2);
    f.panel->view().setFrame(resting);
    f.panel->setContainer(f.container);
    f.container->containerAddChildViewController(f.panel);
    f.panel->anchor();
    f.panel->showModal(true);
    EXPECT_EQ(f.panel->view().frame(), QRectF(60, 234, 201, 101));
    EXPECT_FALSE(f.panel->view().isHidden());
    EXPECT_FALSE(f.enabled("tap"));
    f.panel->showModal(false);
    // The fractions of 201.7 by 101.2 are back: truncating applies to the shown frame, not to the
    // recorded one.
    EXPECT_EQ(f.panel->view().frame(), resting);
    // Without a slide it is hidden at once, so no wait is needed.
    EXPECT_TRUE(f.panel->view().isHidden());
    EXPECT_TRUE(f.enabled("tap"));
}

TEST_F(Modal, KeyboardLiftsThePanelByItsHeightAndHidingBringsItBack)
{
    const struct {
        KTInterfaceOrientation orientation;
        // The sign depends on the orientation: the same 216-point keyboard moves the panel up in
        // portrait and towards positive y in landscape right.
        qreal liftedY;
    } cases[] = {
        {KTInterfaceOrientation::Portrait, -216},
        {KTInterfaceOrientation::LandscapeRight, 216},
    };
    showPanel();
    for (const auto &c : cases) {
        f.panel->willRotateToInterfaceOrientation(c.orientation, 0);
        // After the rotation call, because that call mirrors the origin. Each case then starts
        // from 0, 0.
        f.panel->view().setFrame(QRectF(0, 0, 320, 568));
        QElapsedTimer clock;
        clock.start();
        // The keyboard fills the bottom of the 568-point screen: 352 + 216 = 568.
        KTKeyboard::setFrame(QRectF(0, 352, 320, 216));
        ASSERT_TRUE(f.frameBecomes(QRectF(0, c.liftedY, 320, 568))) << int(c.orientation);
        EXPECT_GE(clock.elapsed(), 350) << "the lift takes 0.4 seconds";
        KTKeyboard::setFrame(QRectF());
        EXPECT_TRUE(f.frameBecomes(QRectF(0, 0, 320, 568))) << "back where it was shown, not below the screen";
    }
}

TEST_F(Modal, RotationRecordsTheOrientationAndMirrorsTheOrigin)
{
    f.panel->view().setFrame(QRectF(12, -34, 320, 568));
    f.panel->willRotateToInterfaceOrientation(KTInterfaceOrientation::LandscapeLeft, 0.3);
    EXPECT_EQ(f.panel->orientation(), KTInterfaceOrientation::LandscapeLeft);
    // Both signs flip and the size stays. The 0.3 passed in does not delay this: the new frame is
    // there when the call returns.
    EXPECT_EQ(f.panel->view().frame(), QRectF(-12, 34, 320, 568));
}

TEST_F(Modal, HidingEndsEditingInThePanel)
{
    showPanel();
    auto *email = f.panel->findChild<QQuickItem *>(QStringLiteral("email"));
    ASSERT_TRUE(email);
    email->forceActiveFocus();
    // Without focus to begin with, the last check would pass for nothing.
    ASSERT_TRUE(email->hasActiveFocus());
    f.panel->showModal(false);
    EXPECT_FALSE(email->hasActiveFocus());
}

TEST_F(Modal, RemovingThePanelLeavesTheContainer)
{
    showPanel();
    // Takes the panel out of the visual tree as well as the list of children, but does not delete
    // it: the fixture still does.
    f.container->containerRemoveChildViewController(f.panel);
    EXPECT_TRUE(f.container->childViewControllers().isEmpty());
    EXPECT_EQ(f.panel->parentItem(), nullptr);
    EXPECT_EQ(f.panel->parentViewController(), nullptr);
}
}
