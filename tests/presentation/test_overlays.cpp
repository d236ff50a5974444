// The activity overlay, alerts and the popover frame: shown in the window's overlay layer,
// found and pressed the way a user would.
#include "SceneWindow.h"

#include "presentation/KTActivityOverlay.h"
#include "presentation/KTAlertView.h"
#include "presentation/KTBaseViewController.h"
#include "presentation/KTMainNavController.h"
#include "presentation/KTPopoverContentController.h"
#include "presentation/KTPopoverController.h"
#include "core/KTDataManager.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

namespace {
// Gives each test a fresh window and its top screen to show things over. A failed assertion in
// SetUp() skips the test body, so the tests use the screen without checking it.
class Overlays : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KTDataManager::initialize();
        ASSERT_TRUE(scenes.navigation());
        screen = scenes.navigation()->topViewController();
        ASSERT_TRUE(screen);
    }

    SceneWindow scenes;
    // Belongs to the navigation, not to the fixture.
    KTBaseViewController *screen = nullptr;
};
}

TEST_F(Overlays, OverlayCoversItsViewAndGoesAsAsked)
{
    const struct {
        KTActivityOverlay::Background background;
        bool animated;
    } cases[] = {
        {KTActivityOverlay::Background::Clear, true},
        {KTActivityOverlay::Background::Clear, false},
        {KTActivityOverlay::Background::Dimmed, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.animated ? "animated" : "at once");
        // The overlay deletes itself after removal. QPointer turns null then, which is how the end
        // is noticed below.
        QPointer<KTActivityOverlay> overlay = KTActivityOverlay::show(screen, QStringLiteral("Authenticating"), c.background);
        ASSERT_TRUE(overlay);
        EXPECT_EQ(KTActivityOverlay::overlayOver(screen), overlay.data());
        // Being registered is immediate, but showing may need the event loop to run.
        EXPECT_TRUE(QTest::qWaitFor([&] { return overlay->isShowing(); }, 2000));
        auto *label = findItem(scenes.window()->contentItem(), QStringLiteral("overlayText"));
        ASSERT_TRUE(label);
        EXPECT_EQ(label->property("text").toString(), QStringLiteral("Authenticating"));


        overlay->remove(c.animated);
        // The lookup forgets the overlay on remove(), even while it is still fading, so a new one
        // could be shown over the same screen.
        EXPECT_EQ(KTActivityOverlay::overlayOver(screen), nullptr) << "a removed overlay is no longer found";
        if (c.animated)
            EXPECT_TRUE(overlay && overlay->isShowing()) << "an animated removal fades out first";
        else
            EXPECT_TRUE(!overlay || !overlay->isShowing()) << "removal without animation is at once";
        // Deletion is awaited in both cases, since removal without animation may still leave the
        // object for the event loop to delete. It also gives the next case a clean start.
        EXPECT_TRUE(QTest::qWaitFor([&] { return overlay.isNull(); }, 3000)) << "the overlay is deleted once gone";
    }
}

TEST_F(Overlays, OverlayGoesWithItsView)
{
    ASSERT_TRUE(scenes.push(QStringLiteral("KTTermsViewController")));
    QPointer<KTBaseViewController> covered = scenes.navigation()->topViewController();
    QPointer<KTActivityOverlay> overlay = KTActivityOverlay::show(covered, QStringLiteral("Loading"), KTActivityOverlay::Background::Dimmed);
    ASSERT_TRUE(overlay);
    // Starts a fade, so the view is deleted with a removal still under way.
    overlay->remove(true);
    delete covered.data();
    // No events have run since the delete, so the overlay must go together with its view and not
    // at the end of its fade.
    EXPECT_TRUE(overlay.isNull());
    // Time for any leftover fade callback to fire and show that it touches neither deleted object.
    QTest::qWait(400);
    EXPECT_EQ(KTActivityOverlay::show(nullptr, QStringLiteral("Loading"), KTActivityOverlay::Background::Clear), nullptr);
}

TEST_F(Overlays, AlertReportsThePressedButtonAndTheFieldTextOnce)
{
    const struct {
        const char *name;
        QStringList buttons;
        bool textField;
        int pressed;
        QString typed;
    } cases[] = {
        {"one button", {QStringLiteral("OK")}, false, 0, {}},
        {"second of two", {QStringLiteral("Cancel"), QStringLiteral("Retry")}, false, 1, {}},
        {"with a field", {QStringLiteral("Cancel"), QStringLiteral("Apply")}, true, 1, QStringLiteral("SPRING20")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QList<QPair<int, QString>> answers;
        // The completion writes to answers by reference. That list lives for one case, and the
        // case waits for the alert to be deleted before moving on.
        QPointer<KTAlertView> alert = KTAlertView::show(
            screen, {QStringLiteral("Promotion"), QStringLiteral("Enter your code"), c.buttons, c.textField},
            [&](int index, const QString &text) { answers.append({index, text}); });
        ASSERT_TRUE(alert);
        ASSERT_EQ(KTAlertView::openAlerts(), QList<KTAlertView *>{alert.data()});
        EXPECT_TRUE(QTest::qWaitFor([&] { return findItem(scenes.window()->contentItem(), QStringLiteral("alertButton0")); }, 2000));
        // The field must be missing when not asked for, as well as present when it was.
        EXPECT_EQ(findItem(scenes.window()->contentItem(), QStringLiteral("alertTextField")) != nullptr, c.textField);
        if (c.textField)
            alert->setText(c.typed);

        ASSERT_TRUE(scenes.click(nullptr, QStringLiteral("alertButton%1").arg(c.pressed)));
        // A second press while the alert is closing. In the two-button cases the first answer was
        // 1, so this one would show up as a stray 0.
        if (alert)
            alert->_onButtonPress(0);
        ASSERT_EQ(answers.size(), 1) << "a completion runs once, for the first press";
        EXPECT_EQ(answers.first().first, c.pressed);
        // Without a field nothing was typed, and the completion gets no text.
        EXPECT_EQ(answers.first().second, c.typed);
        EXPECT_TRUE(KTAlertView::openAlerts().isEmpty());
        EXPECT_TRUE(QTest::qWaitFor([&] { return alert.isNull(); }, 3000));
    }
}

TEST_F(Overlays, AlertNeedsAButtonAndIgnoresUnknownOnes)
{
    // The fields are title, message, buttons and whether there is a text field. Here the list of
    // buttons is empty.
    EXPECT_EQ(KTAlertView::show(screen, {QStringLiteral("Stuck"), {}, {}, false}, nullptr), nullptr)
        << "an alert nobody could close is refused";
    int calls = 0;
    auto *alert = KTAlertView::show(screen, {QStringLiteral("Title"), {}, {QStringLiteral("OK")}, false},
                                    [&](int, const QString &) { ++calls; });
    ASSERT_TRUE(alert);
    // With one button the valid index is 0, so these are one past the end and one before the
    // start. Neither may run the completion or close the alert.
    alert->_onButtonPress(1);
    alert->_onButtonPress(-1);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(KTAlertView::openAlerts().size(), 1);
    alert->_onButtonPress(0);
    EXPECT_EQ(calls, 1);
}

TEST_F(Overlays, PopoverClosesByHideOrByAPressOutside)
{
    const struct {
        const char *name;
        bool pressOutside;
    } cases[] = {{"hide", false}, {"press outside", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<KTPopoverController> popover =
            KTPopoverController::present(QStringLiteral("KTSettingsViewController"), screen, QSizeF(280, 56));
        ASSERT_TRUE(popover);
        // Held weakly like the popover, to see that both are deleted.
        QPointer<KTPopoverContentController> content = popover->content();
        ASSERT_TRUE(content);
        // The content needs this link back to its frame, since its own hide() has to close the
        // popover.
        EXPECT_EQ(content->popover, popover.data());
        EXPECT_TRUE(QTest::qWaitFor([&] { return popover->isOpen(); }, 2000));
        // Attached before closing starts, so the signal is counted from the first.
        QSignalSpy dismissed(popover.data(), &KTPopoverController::dismissed);

        // Five points in from the bottom left corner of the window, away from the 280 by 56
        // popover.
        if (c.pressOutside)
            QTest::mouseClick(scenes.window(), Qt::LeftButton, {}, QPoint(5, scenes.window()->height() - 5));
        else
            content->hide();
        EXPECT_TRUE(QTest::qWaitFor([&] { return popover.isNull(); }, 3000));
        // Exactly once whichever way it closes: closing and the deletion after it must not both
        // report.
        EXPECT_EQ(dismissed.count(), 1);
        EXPECT_TRUE(content.isNull()) << "the popover takes its screen with it";
        EXPECT_TRUE(KTPopoverController::openPopovers().isEmpty());
    }
    // This screen can be pushed onto the navigation, as another test does, but it is not popover
    // content, so the result is null.
    EXPECT_EQ(KTPopoverController::present(QStringLiteral("KTTermsViewController"), screen, QSizeF(100, 100)), nullptr)
        << "only popover screens go into a popover";
}
