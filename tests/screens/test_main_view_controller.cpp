#include "presentation/KTMainNavController.h"
#include "presentation/KTPopoverController.h"
#include "screens/KTSettingsViewController.h"
#include "SceneWindow.h"
#include "core/KTDataManager.h"

#include <gtest/gtest.h>

#include <QTest>

// Until the catalogue screens arrive, the main screen is the way into the screens that exist.
TEST(MainScreen, OpensTheScreensThatExistSoFar)
{
    KTDataManager::initialize();
    SceneWindow window;
    auto *main = window.push(QStringLiteral("KTMainViewController"));
    ASSERT_TRUE(main);
    auto *navigation = window.navigation();
    const struct {
        const char *button, *screen;
    } pushes[] = {{"howItWorksButton", "KTHowItWorksViewController"}, {"termsButton", "KTTermsViewController"}};
    for (const auto &push : pushes) {
        ASSERT_TRUE(window.click(main, QLatin1String(push.button))) << push.button;
        EXPECT_TRUE(QTest::qWaitFor([&] { return navigation->topScreenName() == QLatin1String(push.screen); }, 3000)) << push.screen;
        navigation->popViewController(false);
        ASSERT_EQ(navigation->topViewController(), main);
    }
    ASSERT_TRUE(window.click(main, QStringLiteral("settingsButton")));
    ASSERT_EQ(KTPopoverController::openPopovers().size(), 1);
    EXPECT_TRUE(qobject_cast<KTSettingsViewController *>(KTPopoverController::openPopovers().constFirst()->content()));
    KTPopoverController::openPopovers().constFirst()->dismiss(false);
    window.saveShot(QStringLiteral("main-placeholder-phone"));
}
