#include "platform/KTDispatch.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMutex>
#include <QThread>

#include <atomic>

using namespace std::chrono_literals;

TEST(Dispatch, MainQueueRunsOnTheMainThreadWhenTheLoopTurns)
{
    QThread *ranOn = nullptr;
    KTDispatch::globalAsync(KTDispatch::Priority::Background, [&] {
        KTDispatch::mainAsync([&] { ranOn = QThread::currentThread(); });
    });
    EXPECT_EQ(ranOn, nullptr);
    ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle());
    EXPECT_EQ(ranOn, QCoreApplication::instance()->thread());
}

TEST(Dispatch, GlobalQueuesRunOffTheMainThread)
{
    for (auto priority : {KTDispatch::Priority::High, KTDispatch::Priority::Default, KTDispatch::Priority::Background}) {
        std::atomic<bool> offMain{false};
        KTDispatch::globalAsync(priority, [&] { offMain = !KTDispatch::isMainThread(); });
        ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle());
        EXPECT_TRUE(offMain.load());
    }
    EXPECT_TRUE(KTDispatch::isMainThread());
}

TEST(Dispatch, DelaysAreHonouredAndOrdered)
{
    QStringList order;
    QMutex lock;
    const auto note = [&](const QString &what) {
        QMutexLocker locker(&lock);
        order.append(what);
    };
    KTDispatch::mainAfter(60ms, [&] { note(QStringLiteral("main 60")); });
    KTDispatch::globalAfter(20ms, KTDispatch::Priority::Background, [&] { note(QStringLiteral("global 20")); });
    KTDispatch::mainAsync([&] { note(QStringLiteral("main now")); });
    ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle());
    EXPECT_EQ(order, QStringList({QStringLiteral("main now"), QStringLiteral("global 20"), QStringLiteral("main 60")}));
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
    queue.sync([] {});
    ASSERT_EQ(seen.size(), 100u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_TRUE(sameThread);
    EXPECT_NE(first, QThread::currentThread());
}
