#include "KTDownloadSession.h"

#include "KTDispatch.h"
#include "KTDownloadTransfer.h"
#include "KTLogging.h"
#include "KTResumeData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QThread>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <optional>
#include <vector>

// The way from a task to its session's delegate thread; cut when the session goes away.
struct KTDownloadSessionLink {
    std::mutex mutex;
    KTDownloadSessionPrivate *session = nullptr;

    // Runs `block` on the delegate thread; false when the session is gone.
    bool post(std::function<void(KTDownloadSessionPrivate &)> block);
};

class KTDownloadSessionPrivate
{
public:
    explicit KTDownloadSessionPrivate(const QString &partialFolder);

    // On the delegate thread: made there on first use, so its replies live there too.
    QNetworkAccessManager &network();
    std::vector<std::shared_ptr<KTDownloadTask>> liveTasks();

    const QString partialFolder;
    QThread thread;
    std::unique_ptr<QObject> context;  // lives on `thread`; delegate-thread work is posted to it
    std::unique_ptr<QNetworkAccessManager> networkManager;
    std::shared_ptr<KTDownloadSessionLink> link = std::make_shared<KTDownloadSessionLink>();
    std::mutex tasksMutex;
    std::vector<std::weak_ptr<KTDownloadTask>> tasks;
};

class KTDownloadTaskPrivate
{
public:
    using State = KTDownloadTask::State;

    // On the delegate thread. `stop` ends a task that was resumed and has not completed.
    void start(KTDownloadSessionPrivate &session);
    void stop();
    void pause(const std::function<void(const QByteArray &)> &done);
    void deliver(const KTDownloadResponse &response);
    // Any thread, once: the task is completed and its completion goes to the main thread.
    void finish(const KTDownloadResponse &response, const QString &filePath, const KTDownloadError &error);
    // Deletes the partial file of the resume data the task was made from, if it is this session's.
    void discardResumeData() const;
    std::optional<KTResumeData> decodedResumeData() const;

    std::shared_ptr<KTDownloadSessionLink> link;
    QString partialFolder;
    QNetworkRequest request;
    std::optional<QByteArray> resumeData;
    std::shared_ptr<KTProgress> progress = std::make_shared<KTProgress>();
    std::atomic<qint64> received{0};

    mutable std::mutex mutex;
    State state = State::Suspended;
    bool completed = false;
    std::weak_ptr<KTDownloadTask> self;
    // Holds the task while it runs, until its completion has run on the main thread.
    std::shared_ptr<KTDownloadTask> running;
    KTDownloadSession::Destination destination;
    KTDownloadSession::Completion completion;

    std::unique_ptr<KTDownloadTransfer> transfer;  // delegate thread only
};

namespace {
KTDownloadError failure(int code, const QString &message)
{
    return {code, message, {}};
}

KTDownloadError cancelledError()
{
    return failure(KTDownloadError::Cancelled, QStringLiteral("The download was cancelled"));
}

std::filesystem::path fsPath(const QString &path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// Moves `from` to `to`, replacing a file there; the error, or empty on success.
QString moveFile(const QString &from, const QString &to)
{
    QDir().mkpath(QFileInfo(to).absolutePath());
    std::error_code error;
    std::filesystem::rename(fsPath(from), fsPath(to), error);
    if (error == std::errc::cross_device_link) {
        error.clear();
        std::filesystem::copy_file(fsPath(from), fsPath(to), std::filesystem::copy_options::overwrite_existing, error);
        if (!error)
            std::filesystem::remove(fsPath(from), error);
    }
    return error ? QString::fromStdString(error.message()) : QString();
}

QList<KTResumeData::Header> headersOf(const QNetworkRequest &request)
{
    QList<KTResumeData::Header> headers;
    for (const QByteArray &name : request.rawHeaderList()) {
        const QByteArray lower = name.toLower();
        if (lower != "range" && lower != "if-range" && lower != "accept-encoding")
            headers.append({name, request.rawHeader(name)});
    }
    return headers;
}

QNetworkRequest requestFor(const KTResumeData &resume)
{
    QNetworkRequest request(resume.url);
    for (const auto &[name, value] : resume.headers)
        request.setRawHeader(name, value);
    return request;
}
}

bool KTDownloadSessionLink::post(std::function<void(KTDownloadSessionPrivate &)> block)
{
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

QNetworkAccessManager &KTDownloadSessionPrivate::network()
{
    if (!networkManager)
        networkManager = std::make_unique<QNetworkAccessManager>();
    return *networkManager;
}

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

void KTDownloadTaskPrivate::start(KTDownloadSessionPrivate &session)
{
    KTResumeData from;
    QNetworkRequest sent = request;
    if (resumeData) {
        const auto decoded = KTResumeData::decode(*resumeData);
        if (!decoded)
            return finish({}, {}, failure(KTDownloadError::Unknown, QStringLiteral("The resume data cannot be read")));
        from = *decoded;
        sent = requestFor(from);
    } else {
        from.url = request.url();
        from.headers = headersOf(request);
    }
    KTDownloadTransfer::Callbacks callbacks;
    callbacks.progress = [this](qint64 bytes, qint64 completed, qint64 total) {
        received = bytes;
        progress->update(completed, total);
    };
    callbacks.finished = [this](const KTDownloadResponse &response, const KTDownloadError &error) {
        if (error.isError())
            return finish(response, {}, error);
        deliver(response);
    };
    transfer = std::make_unique<KTDownloadTransfer>(session.network(), sent, from, partialFolder, std::move(callbacks));
    transfer->start();
}

void KTDownloadTaskPrivate::stop()
{
    {
        // A transfer that ended, or a paused one whose file now belongs to its resume data, stays as it is.
        const std::lock_guard lock(mutex);
        if (completed || state == State::Suspended)
            return;
    }
    if (transfer)
        transfer->cancel();
    finish({}, {}, cancelledError());
}

void KTDownloadTaskPrivate::pause(const std::function<void(const QByteArray &)> &done)
{
    {
        const std::lock_guard lock(mutex);
        if (completed)
            return done({});
    }
    done(transfer ? transfer->pause() : QByteArray());
    finish({}, {}, cancelledError());
}

void KTDownloadTaskPrivate::deliver(const KTDownloadResponse &response)
{
    KTDownloadSession::Destination chooser;
    {
        const std::lock_guard lock(mutex);
        chooser = destination;
    }
    const QString partialPath = transfer->partialPath();
    const QString target = chooser ? chooser(response) : QString();
    if (target.isEmpty()) {
        QFile::remove(partialPath);
        return finish(response, {}, failure(KTDownloadError::CannotWriteFile, QStringLiteral("The download has no destination")));
    }
    if (const QString problem = moveFile(partialPath, target); !problem.isEmpty()) {
        QFile::remove(partialPath);
        return finish(response, {}, failure(KTDownloadError::CannotWriteFile,
                                            QStringLiteral("Cannot move the download to %1: %2").arg(target, problem)));
    }
    finish(response, target, KTDownloadError());
}

void KTDownloadTaskPrivate::finish(const KTDownloadResponse &response, const QString &filePath,
                                   const KTDownloadError &error)
{
    KTDownloadSession::Completion handler;
    std::shared_ptr<KTDownloadTask> keep;
    {
        const std::lock_guard lock(mutex);
        if (completed)
            return;
        completed = true;
        state = State::Completed;
        handler = std::move(completion);
        keep = std::move(running);
        // The handlers may hold the task; dropping them breaks that cycle.
        completion = {};
        destination = {};
    }
    KTDispatch::mainAsync([handler = std::move(handler), keep = std::move(keep), response, filePath, error] {
        if (handler)
            handler(response, filePath, error);
        KTDispatch::endOutsideWork();
    });
}

std::optional<KTResumeData> KTDownloadTaskPrivate::decodedResumeData() const
{
    return resumeData ? KTResumeData::decode(*resumeData) : std::nullopt;
}

void KTDownloadTaskPrivate::discardResumeData() const
{
    const auto decoded = decodedResumeData();
    if (decoded && decoded->partialIsIn(partialFolder))
        QFile::remove(decoded->partialPath);
}

KTDownloadTask::KTDownloadTask()
    : d(std::make_unique<KTDownloadTaskPrivate>())
{
}

KTDownloadTask::~KTDownloadTask() = default;

KTDownloadTask::State KTDownloadTask::state() const
{
    const std::lock_guard lock(d->mutex);
    return d->state;
}

std::shared_ptr<KTProgress> KTDownloadTask::progress() const
{
    return d->progress;
}

qint64 KTDownloadTask::bytesReceived() const
{
    return d->received.load();
}

void KTDownloadTask::resume()
{
    std::shared_ptr<KTDownloadTask> self;
    {
        const std::lock_guard lock(d->mutex);
        if (d->state != State::Suspended)
            return;
        d->state = State::Running;
        self = d->self.lock();
        d->running = self;
    }
    KTDispatch::beginOutsideWork();
    if (!d->link->post([self](KTDownloadSessionPrivate &session) { self->d->start(session); }))
        d->finish({}, {}, failure(KTDownloadError::Cancelled, QStringLiteral("The download session is gone")));
}

void KTDownloadTask::cancel()
{
    std::shared_ptr<KTDownloadTask> self;
    State was;
    {
        const std::lock_guard lock(d->mutex);
        was = d->state;
        if (was != State::Suspended && was != State::Running)
            return;
        d->state = State::Canceling;
        self = d->self.lock();
    }
    if (was == State::Suspended) {
        KTDispatch::beginOutsideWork();
        d->discardResumeData();
        return d->finish({}, {}, cancelledError());
    }
    // A session that is gone has already stopped its transfers.
    d->link->post([self](KTDownloadSessionPrivate &) { self->d->stop(); });
}

void KTDownloadTask::cancelByProducingResumeData(std::function<void(const QByteArray &resumeData)> done)
{
    std::shared_ptr<KTDownloadTask> self;
    State was;
    {
        const std::lock_guard lock(d->mutex);
        was = d->state;
        if (was == State::Suspended || was == State::Running)
            d->state = State::Canceling;
        self = d->self.lock();
    }
    if (was == State::Suspended) {
        KTDispatch::beginOutsideWork();
        // Nothing was fetched: the resume data is the one the task was made from, or its request.
        QByteArray data;
        if (d->resumeData)
            data = d->decodedResumeData() ? *d->resumeData : QByteArray();
        else
            data = KTResumeData{d->request.url(), headersOf(d->request), {}, 0, {}, {}, -1}.encoded();
        const auto run = [self, done, data] {
            done(data);
            self->d->finish({}, {}, cancelledError());
        };
        if (!d->link->post([run](KTDownloadSessionPrivate &) { run(); }))
            run();
        return;
    }
    if (was == State::Running && d->link->post([self, done](KTDownloadSessionPrivate &) { self->d->pause(done); }))
        return;
    if (!d->link->post([done](KTDownloadSessionPrivate &) { done({}); }))
        done({});
}

KTDownloadSession::KTDownloadSession(const QString &partialFolder)
    : d(std::make_unique<KTDownloadSessionPrivate>(partialFolder))
{
}

KTDownloadSession::~KTDownloadSession()
{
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
    d->thread.quit();
    d->thread.wait();
}

std::shared_ptr<KTDownloadTask> KTDownloadSession::downloadTask(const QNetworkRequest &request, Destination destination,
                                                                Completion completion)
{
    std::shared_ptr<KTDownloadTask> task(new KTDownloadTask());
    task->d->link = d->link;
    task->d->partialFolder = d->partialFolder;
    task->d->request = request;
    task->d->destination = std::move(destination);
    task->d->completion = std::move(completion);
    task->d->self = task;
    const std::lock_guard lock(d->tasksMutex);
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
    for (const auto &task : d->liveTasks())
        task->cancel();
}
