/*
 * Runs blocks on the main thread's event loop, on three shared thread pools, or one at a time on a
 * serial queue's own pool. Counters rise before a main block or an async() serial block is queued
 * and fall after it has run, so follow-up work is counted before the block that queued it is
 * released. runMainQueueUntilIdle() relies on this order to tell when nothing is left. The main
 * queue is the QCoreApplication object, which must exist before blocks are sent to it.
 */
#include "KTDispatch.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <atomic>

namespace {
std::atomic<int> pendingMainBlocks{0};
// Blocks queued or running on serial queues: their results usually hop back to the main queue.
std::atomic<int> pendingSerialBlocks{0};
std::atomic<int> outsideWork{0};

QThreadPool &pool(KTDispatch::Priority priority)
{
    static QThreadPool high, normal, background;
    // A local static is initialised once even when threads race, so the priorities are set before
    // the first block starts.
    static const bool configured = [] {
        high.setThreadPriority(QThread::HighPriority);
        background.setThreadPriority(QThread::LowPriority);
        return true;
    }();
    Q_UNUSED(configured);
    switch (priority) {
    case KTDispatch::Priority::High: return high;
    case KTDispatch::Priority::Background: return background;
    case KTDispatch::Priority::Default: break;
    }
    return normal;
}

bool globalQueuesIdle()
{
    if (pendingSerialBlocks.load() > 0 || outsideWork.load() > 0)
        return false;
    for (auto priority : {KTDispatch::Priority::High, KTDispatch::Priority::Default, KTDispatch::Priority::Background}) {
        if (pool(priority).activeThreadCount() > 0)
            return false;
    }
    return true;
}
}

void KTDispatch::mainAsync(Block block)
{
    ++pendingMainBlocks;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [block = std::move(block)] {
        block();
        --pendingMainBlocks;
    }, Qt::QueuedConnection);
}

void KTDispatch::globalAsync(Priority priority, Block block)
{
    pool(priority).start(std::move(block));
}

void KTDispatch::mainAfter(std::chrono::milliseconds delay, Block block)
{
    // Counted from the request on, so a waiting timer keeps the queue from being idle: with a
    // delay of 500 ms, an idle wait of 200 ms returns false.
    ++pendingMainBlocks;
    // The timer must be created on the main thread, whichever thread asks for it.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [delay, block = std::move(block)] {
        QTimer::singleShot(delay, QCoreApplication::instance(), [block] {
            block();
            --pendingMainBlocks;
        });
    }, Qt::QueuedConnection);
}

void KTDispatch::globalAfter(std::chrono::milliseconds delay, Priority priority, Block block)
{
    // The main block ends only after the pool has taken the work, which leaves no gap that looks
    // idle.
    mainAfter(delay, [priority, block = std::move(block)] { globalAsync(priority, block); });
}

void KTDispatch::beginOutsideWork()
{
    // Each call needs a matching endOutsideWork(); until then the idle wait runs to its timeout.
    ++outsideWork;
}

void KTDispatch::endOutsideWork()
{
    --outsideWork;
}

bool KTDispatch::isMainThread()
{
    const auto *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

bool KTDispatch::runMainQueueUntilIdle(std::chrono::milliseconds timeout)
{
    QDeadlineTimer deadline(timeout);
    while (!deadline.hasExpired()) {
        // Events are handled on the calling thread, so main blocks run here only when that is the
        // main thread.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (pendingMainBlocks.load() == 0 && globalQueuesIdle()) {
            // A global block may have queued main work just before finishing: look once more.
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (pendingMainBlocks.load() == 0 && globalQueuesIdle())
                return true;
        }
        QThread::msleep(1);
    }
    return false;
}

KTSerialQueue::KTSerialQueue(const QString &label)
    : worker(std::make_unique<QThreadPool>())
{
    // A single thread is what makes the blocks run one after another.
    worker->setMaxThreadCount(1);
    worker->setObjectName(label);
    // A negative timeout keeps the idle thread alive, so later blocks run on the same one.
    worker->setExpiryTimeout(-1);
}

KTSerialQueue::~KTSerialQueue()
{
    // Blocks until the queued work is done, so the queue must not be destroyed from one of its own
    // blocks.
    worker->waitForDone();
}

void KTSerialQueue::async(KTDispatch::Block block)
{
    ++pendingSerialBlocks;
    worker->start([block = std::move(block)] {
        block();
        --pendingSerialBlocks;
    });
}

void KTSerialQueue::sync(const KTDispatch::Block &block)
{
    QSemaphore done;
    worker->start([&] {
        block();
        done.release();
    });
    // Waits behind the blocks queued earlier, and keeps the captured references alive meanwhile.
    // Calling sync() from a block of the same queue would wait forever, as its only thread is
    // busy.
    done.acquire();
}
