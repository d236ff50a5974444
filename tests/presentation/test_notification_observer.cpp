/*
 * Checks that a notification posted on a worker thread reaches its handler on the main thread, and
 * only while the observer's owner lives and the sender still matches. Each test builds an observer
 * for an owner, binds it to a sender with observe(), posts from another thread and then runs the
 * main queue to let deliveries happen. Until that queue runs, posts are merely waiting, and that
 * gap is where the tests destroy the owner or change the sender. Deliveries records what got
 * through.
 */
#include "presentation/KTNotificationObserver.h"
#include "platform/KTDispatch.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <memory>
#include <thread>

namespace {
const QString kProgress = QStringLiteral("onQueueObjectProgress");

// What reached a handler, and on which thread. The handler writes to its owner, as a row
// showing progress would, so a delivery to a destroyed owner is a use after free.
struct Deliveries {
    // Addresses for comparing only; they are not dereferenced.
    QList<const void *> senders;
    QList<double> fractions;
    // Once false it stays false, so one delivery on a wrong thread is enough to fail.
    bool allOnMainThread = true;

    // The handler keeps plain pointers to this record and to the owner. The record must outlive
    // the observer, and nothing in the handler guards against a dead owner: that is left to the
    // observer under test.
    KTNotificationObserver::Handler handler(QObject *owner)
    {
        return [this, owner](const KTNotification &notification) {
            owner->setProperty("fraction", notification.userInfo.value(QStringLiteral("fractionCompleted")));
            allOnMainThread = allOnMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
            senders.append(notification.object);
            fractions.append(notification.userInfo.value(QStringLiteral("fractionCompleted")).toDouble());
        };
    }
};

// Posts from a thread of its own, as a download reports its progress, and waits for it.
void postFromAnotherThread(KTNotificationCenter &center, const void *sender, double fraction, int times = 1)
{
    // Capturing by reference works because join() comes before the return. It also means the posts
    // have been made by then, and just their delivery is left.
    std::thread poster([&] {
        for (int i = 0; i < times; ++i)
            center.post(kProgress, sender, {{QStringLiteral("fractionCompleted"), fraction}});
    });
    poster.join();
}

class NotificationObserver : public ::testing::Test
{
protected:
    // A centre of its own, so posts and observers of one test cannot reach another.
    KTNotificationCenter center;
    Deliveries deliveries;
    // These two serve as senders by address alone; their values are not used.
    int download = 0;
    int otherDownload = 0;
};

TEST_F(NotificationObserver, DeliversAnotherThreadsPostOnTheMainThread)
{
    QObject owner;
    // Not deleted by the test, as it is handed to its owner.
    auto *observer = new KTNotificationObserver(&owner, kProgress, deliveries.handler(&owner), center);
    observer->observe(&download);

    postFromAnotherThread(center, &download, 0.25);
    postFromAnotherThread(center, &otherDownload, 0.5);
    // Checked before the main queue runs. A handler called directly from post() would already have
    // left an entry here.
    EXPECT_TRUE(deliveries.senders.isEmpty()) << "nothing runs on the posting thread";
    ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle());
    // The 0.5 from the other download was posted under the same name, so the sender is what
    // filters it out.
    EXPECT_EQ(deliveries.senders, QList<const void *>{&download}) << "only the observed sender's";
    EXPECT_EQ(deliveries.fractions, QList<double>{0.25});
    EXPECT_TRUE(deliveries.allOnMainThread);
}

TEST_F(NotificationObserver, APostWhoseOwnerIsGoneBeforeDeliveryDoesNothing)
{
    auto owner = std::make_unique<QObject>();
    auto *observer = new KTNotificationObserver(owner.get(), kProgress, deliveries.handler(owner.get()), center);
    observer->observe(&download);

    postFromAnotherThread(center, &download, 0.5, 20);
    // The twenty posts are still waiting at this point. They must come to nothing, and so must the
    // one posted after the owner has gone.
    owner.reset();
    postFromAnotherThread(center, &download, 0.75);
    ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle());
    EXPECT_TRUE(deliveries.senders.isEmpty());
}

TEST_F(NotificationObserver, AnOwnerDestroyedWhileAnotherThreadKeepsPostingIsNeverReached)
{
    auto owner = std::make_unique<QObject>();
    auto *observer = new KTNotificationObserver(owner.get(), kProgress, deliveries.handler(owner.get()), center);
    observer->observe(&download);

    // Atomic, as both threads use these two without a lock.
    std::atomic<bool> posting{true};
    std::atomic<int> posts{0};
    std::thread poster([&] {
        while (posting) {
            center.post(kProgress, &download, {{QStringLiteral("fractionCompleted"), 0.1}});
            ++posts;
        }
    });
    // Lets a backlog build up. This thread runs no events while it spins, so nothing is delivered
    // yet.
    while (posts < 200)
        QThread::yieldCurrentThread();
    QCoreApplication::processEvents();
    // Deliveries need this thread's event loop, which does not run again until the owner is gone.
    // The count therefore cannot change between here and the reset.
    const qsizetype beforeDestruction = deliveries.senders.size();
    // The worker is still posting at this moment, so the observer is torn down while the centre is
    // in use.
    owner.reset();
    while (posts < 400)
        QThread::yieldCurrentThread();
    // The worker is stopped and joined before draining, since a thread that keeps posting could
    // stop the queue from ever becoming idle.
    posting = false;
    poster.join();
    ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle());
    EXPECT_EQ(deliveries.senders.size(), beforeDestruction) << "nothing after the owner went";
}

TEST_F(NotificationObserver, RebindingDropsTheOldSendersPostsStillOnTheirWay)
{
    QObject owner;
    auto *observer = new KTNotificationObserver(&owner, kProgress, deliveries.handler(&owner), center);
    observer->observe(&download);
    postFromAnotherThread(center, &download, 0.3);

    // The 0.3 is still queued here, posted when its sender was the right one. Matching senders at
    // posting time alone would let it through, so it has to be dropped on delivery too.
    observer->observe(&otherDownload);
    EXPECT_EQ(observer->sender(), &otherDownload);
    postFromAnotherThread(center, &download, 0.4);
    postFromAnotherThread(center, &otherDownload, 0.6);
    ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle());
    EXPECT_EQ(deliveries.senders, QList<const void *>{&otherDownload});
    // Of 0.3, 0.4 and 0.6 only the last came from the new sender after the switch.
    EXPECT_EQ(deliveries.fractions, QList<double>{0.6});

    observer->stop();
    postFromAnotherThread(center, &otherDownload, 0.9);
    ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle());
    // Still the one delivery from before; the 0.9 was not added.
    EXPECT_EQ(deliveries.senders.size(), 1) << "a stopped observer hears nothing";
    EXPECT_FALSE(observer->isObserving());
}
} // namespace
