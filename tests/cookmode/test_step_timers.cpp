// Step timers running side by side: each end is announced once, in the order they end, through
// the local notification (the in-app banner here, as no session bus answers); a cancelled one
// never is.
#include "cookmode/KTStepTimers.h"
#include "platform/KTLocalized.h"
#include "platform/KTNotificationCenter.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTest>

using namespace std::chrono_literals;

namespace {
// A timer's second lasts 10 ms.
constexpr double kFast = 10;

// The banners and the book's updates while it lives.
struct Announcements {
    Announcements()
    {
        auto &center = KTNotificationCenter::defaultCenter();
        center.addObserver(this, QStringLiteral("KTInAppBanner"), nullptr, [this](const KTNotification &note) {
            banners.append(note.userInfo.value(QStringLiteral("text")).toString());
            sounds.append(note.userInfo.value(QStringLiteral("sound")).toString());
        });
        center.addObserver(this, KTStepTimers::updateNotification, nullptr,
                           [this](const KTNotification &note) { counts.append(note.userInfo.value(QStringLiteral("count")).toInt()); });
    }
    ~Announcements() { KTNotificationCenter::defaultCenter().removeObserver(this); }

    QStringList banners;
    QStringList sounds;
    QList<int> counts;
};

class StepTimersTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { KTLocalized::installCatalogue(); }
};
}

TEST_F(StepTimersTest, TwoTimersEndInOrderEachAnnouncedOnceWithTheAlarm)
{
    Announcements heard;
    KTStepTimers book(kFast);
    // The longer one first: they end in the order of their ends, not of their starts.
    const int roast = book.start(QStringLiteral("Roast Chicken"), 4, 6s);
    const int sauce = book.start(QStringLiteral("Pan Sauce"), 2, 2s);
    ASSERT_GT(roast, 0);
    ASSERT_NE(roast, sauce);
    const QList<KTStepTimer> running = book.timers();
    ASSERT_EQ(running.size(), 2);
    EXPECT_EQ(running.at(0).id, sauce) << "the one ending first leads the list";
    EXPECT_EQ(running.at(1).label, QStringLiteral("Roast Chicken, step 4"));

    ASSERT_TRUE(QTest::qWaitFor([&] { return book.count() == 0; }, 5000));
    QTest::qWait(100);
    EXPECT_EQ(heard.banners, QStringList({QStringLiteral("Time is up: Pan Sauce, step 2"),
                                          QStringLiteral("Time is up: Roast Chicken, step 4")}));
    EXPECT_EQ(heard.sounds, QStringList({QStringLiteral("alarm-clock-elapsed"), QStringLiteral("alarm-clock-elapsed")}));
    EXPECT_EQ(heard.counts, QList<int>({1, 2, 1, 0})) << "each start and each end is posted";
}

TEST_F(StepTimersTest, OnlyThePersonCancelsAndACancelledTimerStaysSilent)
{
    Announcements heard;
    KTStepTimers book(kFast);
    const int cancelled = book.start(QStringLiteral("Risotto"), 3, 3s);
    const int kept = book.start(QStringLiteral("Risotto"), 5, 5s);
    EXPECT_TRUE(book.cancel(cancelled));
    EXPECT_FALSE(book.cancel(cancelled)) << "a timer is cancelled once";
    EXPECT_FALSE(book.cancel(kept + 100));
    ASSERT_EQ(book.timers().size(), 1);
    EXPECT_EQ(book.timers().constFirst().id, kept);

    ASSERT_TRUE(QTest::qWaitFor([&] { return book.count() == 0; }, 5000));
    QTest::qWait(100);
    EXPECT_EQ(heard.banners, QStringList({QStringLiteral("Time is up: Risotto, step 5")}));
    EXPECT_FALSE(book.cancel(kept)) << "an ended timer is gone";
}

TEST_F(StepTimersTest, CountsDownInItsOwnSecondsAndRefusesNoTime)
{
    KTStepTimers book;
    EXPECT_EQ(book.start(QStringLiteral("Bread"), 1, 0s), 0);
    EXPECT_EQ(book.count(), 0);

    const int id = book.start(QStringLiteral("Bread"), 1, 600s);
    EXPECT_EQ(book.remaining(book.timers().constFirst()), 600s) << "rounded up, a fresh timer shows its whole time";
    // A timer started after the scale changes runs on the new one; the first keeps its own.
    book.setMillisecondsPerSecond(kFast);
    book.start(QStringLiteral("Bread"), 2, 1000s);
    QTest::qWait(150);
    const QList<KTStepTimer> running = book.timers();
    ASSERT_EQ(running.size(), 2);
    ASSERT_EQ(running.at(0).stepNumber, 2) << "ten real seconds end before ten minutes";
    EXPECT_LE(book.remaining(running.at(0)).count(), 985);
    EXPECT_GE(book.remaining(running.at(0)).count(), 1);
    EXPECT_GE(book.remaining(running.at(1)).count(), 599);
    EXPECT_TRUE(book.cancel(id));
}
