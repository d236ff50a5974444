// The terms screen: accepting records the moment and cancelling withdraws it, each posting
// "onTermsUpdate"; the screen goes, and only it.
#include "SceneWindow.h"

#include "presentation/KTMainNavController.h"
#include "screens/KTTermsViewController.h"
#include "core/KTDataManager.h"
#include "platform/KTClock.h"
#include "platform/KTNotificationCenter.h"

#include <gtest/gtest.h>

#include <QTest>

namespace {
// Each test starts with no recorded agreement and the terms screen pushed over a root screen,
// presses a button, then checks the stored moment, the notifications counted and the stack left
// behind. The fixture itself is the observer, so it must be removed before it is destroyed.
class TermsScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KTDataManager::initialize();
        KTDataManager::agreedToTerms(std::nullopt);
        KTNotificationCenter::defaultCenter().addObserver(this, QStringLiteral("onTermsUpdate"), nullptr,
                                                          [this](const KTNotification &) { ++posts; });
        terms = qobject_cast<KTTermsViewController *>(scenes.push(QStringLiteral("KTTermsViewController")));
        ASSERT_TRUE(terms);
        // Posts made while setting up do not count towards a test's own.
        posts = 0;
    }
    void TearDown() override { KTNotificationCenter::defaultCenter().removeObserver(this); }

    SceneWindow scenes;
    KTTermsViewController *terms = nullptr;
    int posts = 0;
};
}

TEST_F(TermsScreen, AcceptingTwiceWithinASecondKeepsTheLaterMomentAndPostsBothTimes)
{
    // The application clock, so that a busy machine cannot stretch the second between them.
    const QDateTime moment = QDateTime(QDate(2026, 3, 2), QTime(9, 30), Qt::UTC);
    KTClock::setNow(moment);
    ASSERT_TRUE(scenes.click(terms, QStringLiteral("acceptButton")));
    const auto first = KTDataManager::agreedToTerms();
    // Moves the fixed clock on by 400 ms, so a stored moment cut to whole seconds could not pass.
    KTClock::setNow(moment.addMSecs(400));
    terms->onAcceptPress();
    const auto second = KTDataManager::agreedToTerms();
    // The clock is shared, so it goes back to real time before the checks.
    KTClock::reset();
    EXPECT_EQ(first, moment);
    EXPECT_EQ(second, moment.addMSecs(400));
    EXPECT_EQ(posts, 2);
    EXPECT_EQ(scenes.navigation()->viewControllers().size(), 1) << "the screen went, and the one beneath stayed";
}

TEST_F(TermsScreen, CancelWithdrawsAnEarlierAcceptance)
{
    KTDataManager::agreedToTerms(QDateTime::currentDateTimeUtc());
    // Leaves the earlier acceptance recorded but its posts uncounted, so the one expected below is
    // the cancel's.
    posts = 0;
    ASSERT_TRUE(scenes.click(terms, QStringLiteral("cancelButton")));
    EXPECT_FALSE(KTDataManager::agreedToTerms());
    EXPECT_FALSE(KTDataManager::isTermsCompliant());
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(scenes.navigation()->viewControllers().size(), 1);
}
