/*
 * Checks on which thread and in what order queued blocks run: main-queue blocks on the main
 * thread, by deadline when delayed; global blocks off it; serial blocks one after another on a
 * single worker. The tests queue lambdas that write to locals by reference, then wait with
 * runMainQueueUntilIdle or the serial queue's sync before those locals go out of scope.
 */
#include "platform/KTDispatch.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>

using namespace std::chrono_literals;

TEST(Dispatch, MainQueueRunsOnTheMainThreadWhenTheLoopTurns)
{
    QThread *ranOn = nullptr;
    KTDispatch::globalAsync(KTDispatch::Priority::Background, [&] {
        KTDispatch::mainAsync([&] { ranOn = QThread::currentThread(); });
    });
    // The background block may already have run, but the block it queues needs the main loop to
    // turn, so nothing can be recorded yet.
    EXPECT_EQ(ranOn, nullptr);
    ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle());
    EXPECT_EQ(ranOn, QCoreApplication::instance()->thread());
}

TEST(Dispatch, GlobalQueuesRunOffTheMainThread)
{
    for (auto priority : {KTDispatch::Priority::High, KTDispatch::Priority::Default, KTDispatch::Priority::Background}) {
        std::atomic<bool> offMain{false};
        KTDispatch::globalAsync(priority, [&] { offMain = !KTDispatch::isMainThread(); });
        // The wait has to cover global work too: the flag belongs to this round of the loop, and
        // the block holds a reference to it.
        ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle());
        EXPECT_TRUE(offMain.load());
    }
    EXPECT_TRUE(KTDispatch::isMainThread());
}

TEST(Dispatch, DelaysAreHonouredAndOrdered)
{
    // Work on the main queue is ordered by deadline; a global delay is only
    // checked for its lower bound, since a loaded machine may start it late.
    QStringList order;
    QElapsedTimer clock;
    clock.start();
    std::atomic<qint64> globalRanAfter{-1};
    qint64 mainRanAfter = -1;
    KTDispatch::mainAfter(60ms, [&] {
        mainRanAfter = clock.elapsed();
        order.append(QStringLiteral("main 60"));
    });
    KTDispatch::mainAfter(20ms, [&] { order.append(QStringLiteral("main 20")); });
    KTDispatch::globalAfter(20ms, KTDispatch::Priority::Background, [&] { globalRanAfter = clock.elapsed(); });
    KTDispatch::mainAsync([&] { order.append(QStringLiteral("main now")); });
    ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle());
    EXPECT_EQ(order, QStringList({QStringLiteral("main now"), QStringLiteral("main 20"), QStringLiteral("main 60")}));
    EXPECT_GE(mainRanAfter, 60);
    EXPECT_GE(globalRanAfter.load(), 20);
}

TEST(Dispatch, SerialQueueRunsInOrderOnOneThread)
{
    KTSerialQueue queue(QStringLiteral("test.serial"));
    std::vector<int> seen;
    QThread *first = nullptr;
    bool sameThread = true;
    for (int i = 0; i < 100; ++i) {
        queue.async([&, i] {
            if (!first)
                first = QThread::currentThread();
            sameThread = sameThread && first == QThread::currentThread();
            seen.push_back(i);
        });
    }
    // An empty block run with sync waits behind the 100 queued ones, so the plain locals can be
    // read afterwards without a lock.
    queue.sync([] {});
    ASSERT_EQ(seen.size(), 100u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_TRUE(sameThread);
    EXPECT_NE(first, QThread::currentThread());
}
