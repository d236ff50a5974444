#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class QThreadPool;

// Dispatch queues: the main queue is the Qt event loop of the application object, the global
// queues are thread pools by priority, and a serial queue is one worker thread of its own.
namespace KTDispatch {
using Block = std::function<void()>;

enum class Priority { High, Default, Background };

void mainAsync(Block block);
void globalAsync(Priority priority, Block block);
// Runs the block on the main queue after the delay.
void mainAfter(std::chrono::milliseconds delay, Block block);
// Runs the block on a global queue after the delay (the timer itself lives on the main queue).
void globalAfter(std::chrono::milliseconds delay, Priority priority, Block block);
bool isMainThread();
// Work in flight outside the queues (network requests) whose end will queue more blocks;
// counted so that tests can wait for it too.
void beginOutsideWork();
void endOutsideWork();

// For tests: runs the main queue until no block is waiting on it or running on a global or
// serial queue and no outside work is in flight, or until the time-out; false on time-out.
bool runMainQueueUntilIdle(std::chrono::milliseconds timeout = std::chrono::seconds(10));
}

// A queue that runs its blocks one after another, in order, on its own thread.
class KTSerialQueue
{
public:
    explicit KTSerialQueue(const QString &label);
    ~KTSerialQueue(); // waits for the blocks already queued
    KTSerialQueue(const KTSerialQueue &) = delete;
    KTSerialQueue &operator=(const KTSerialQueue &) = delete;

    void async(KTDispatch::Block block);
    // Runs the block on the queue and waits for it; must not be called from the queue itself.
    void sync(const KTDispatch::Block &block);

private:
    std::unique_ptr<QThreadPool> worker;
};
