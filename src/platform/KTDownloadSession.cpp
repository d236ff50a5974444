/*
 * Runs a download session around one delegate thread, which owns the network manager and executes
 * the blocks posted to it. Tasks reach the session through a shared link whose pointer is cleared
 * when the session ends, so a task may outlive it. The session keeps weak references to its tasks,
 * under a mutex of their own, and teardown follows a fixed order: cancel, cut the link, stop the
 * leftovers on the thread, end the thread.
 */
#include "KTDownloadSessionPrivate.h"

bool KTDownloadSessionLink::post(std::function<void(KTDownloadSessionPrivate &)> block)
{
    // Held until the block is queued, so the destructor cannot clear the pointer between the test
    // and the use of `target`. True means queued, not yet run.
    const std::lock_guard lock(mutex);
    if (!session)
        return false;
    KTDownloadSessionPrivate *target = session;
    QMetaObject::invokeMethod(target->context.get(), [target, block = std::move(block)] { block(*target); },
                              Qt::QueuedConnection);
    return true;
}

KTDownloadSessionPrivate::KTDownloadSessionPrivate(const QString &partialFolder)
    : partialFolder(partialFolder)
    , context(std::make_unique<QObject>())
{
    link->session = this;
    thread.setObjectName(QStringLiteral("savorlane.download"));
    context->moveToThread(&thread);
    thread.start();
}

// Call it on the delegate thread only: a QObject belongs to the thread that creates it, and the
// destructor deletes the manager there. The lazy creation takes no lock.
QNetworkAccessManager &KTDownloadSessionPrivate::network()
{
    if (!networkManager)
        networkManager = std::make_unique<QNetworkAccessManager>();
    return *networkManager;
}

// Returns strong references, so callers work on the tasks after `tasksMutex` is released and none
// can disappear during their loop.
std::vector<std::shared_ptr<KTDownloadTask>> KTDownloadSessionPrivate::liveTasks()
{
    const std::lock_guard lock(tasksMutex);
    std::vector<std::shared_ptr<KTDownloadTask>> live;
    for (const auto &task : tasks) {
        if (auto strong = task.lock())
            live.push_back(std::move(strong));
    }
    return live;
}

KTDownloadSession::KTDownloadSession(const QString &partialFolder)
    : d(std::make_unique<KTDownloadSessionPrivate>(partialFolder))
{
}

KTDownloadSession::~KTDownloadSession()
{
    // Comes before the link is cut, because post() refuses every block afterwards.
    invalidateAndCancel();
    {
        const std::lock_guard lock(d->link->mutex);
        d->link->session = nullptr;
    }
    // Work posted before the link was cut runs first; whatever it started is stopped here.
    QMetaObject::invokeMethod(d->context.get(), [this] {
        for (const auto &task : d->liveTasks())
            task->d->stop();
        d->networkManager.reset();
    }, Qt::BlockingQueuedConnection);
    // The blocking call above has returned by now, so quitting the event loop cannot skip the
    // cleanup.
    d->thread.quit();
    d->thread.wait();
}

std::shared_ptr<KTDownloadTask> KTDownloadSession::downloadTask(const QNetworkRequest &request, Destination destination,
                                                                Completion completion)
{
    // The constructor is private, which rules out std::make_shared.
    std::shared_ptr<KTDownloadTask> task(new KTDownloadTask());
    task->d->link = d->link;
    task->d->partialFolder = d->partialFolder;
    task->d->request = request;
    task->d->destination = std::move(destination);
    task->d->completion = std::move(completion);
    task->d->self = task;
    const std::lock_guard lock(d->tasksMutex);
    // Dropping expired entries at each creation keeps the list from growing with finished tasks.
    std::erase_if(d->tasks, [](const auto &weak) { return weak.expired(); });
    d->tasks.push_back(task);
    return task;
}

std::shared_ptr<KTDownloadTask> KTDownloadSession::downloadTaskWithResumeData(const QByteArray &resumeData,
                                                                              Destination destination,
                                                                              Completion completion)
{
    auto task = downloadTask(QNetworkRequest(), std::move(destination), std::move(completion));
    task->d->resumeData = resumeData;
    return task;
}

void KTDownloadSession::invalidateAndCancel()
{
    // Works on a snapshot: a task created after it is taken is not cancelled.
    for (const auto &task : d->liveTasks())
        task->cancel();
}

QStringList KTDownloadSession::partialFilesInUse()
{
    QStringList paths;
    // The blocking call lets the block fill the caller's `paths` by reference; from the delegate
    // thread it would wait for itself forever.
    QMetaObject::invokeMethod(d->context.get(), [this, &paths] {
        for (const auto &task : d->liveTasks()) {
            const std::lock_guard lock(task->d->mutex);
            if (task->d->transfer && !task->d->completed)
                paths.append(task->d->transfer->partialPath());
        }
    }, Qt::BlockingQueuedConnection);
    return paths;
}

QString KTDownloadSession::partialFolder() const
{
    return d->partialFolder;
}
