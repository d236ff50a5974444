/*
 * Carries a download task from suspended to completed, however it ends. Public calls change the
 * state under the mutex on the caller's thread, then post the real work through the link, so
 * starting, stopping and pausing a transfer run one after another on the delegate thread. Success
 * goes through `deliver`, which moves the partial file to its destination. Every ending meets in
 * `finish`, which lets only the first one through and queues the completion on the main thread.
 * Each path to `finish` must first have called `beginOutsideWork`, because its queued block calls
 * `endOutsideWork`.
 */
#include "KTDispatch.h"
#include "KTDownloadSessionPrivate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>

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
    // A rename does not create missing folders.
    QDir().mkpath(QFileInfo(to).absolutePath());
    std::error_code error;
    std::filesystem::rename(fsPath(from), fsPath(to), error);
    // A rename cannot cross file systems, so there the data is copied and the source removed only
    // once the copy has succeeded.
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
        // The transfer sets these three itself, so they must not travel on in resume data. The
        // comparison is in lower case because header names ignore case: "Range" and "range" are
        // both dropped.
        if (lower != "range" && lower != "if-range" && lower != "accept-encoding")
            headers.append({name, request.rawHeader(name)});
    }
    return headers;
}

// Only the URL and the raw headers survive in resume data. Other settings fall back to Qt's
// defaults, so the transfer applies its own idle time-out.
QNetworkRequest requestFor(const KTResumeData &resume)
{
    QNetworkRequest request(resume.url);
    for (const auto &[name, value] : resume.headers)
        request.setRawHeader(name, value);
    return request;
}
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
    // The callbacks capture a bare `this`: the task owns the transfer that holds them, and
    // `running` keeps the task alive until `finish`.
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
    // Stored before it is started, because `start` can report a failure before it returns, for
    // instance when the partial file cannot be opened.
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
    // Cancelling disconnects the reply, so the transfer does not report an ending of its own and
    // the -999 below is the one that counts.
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
    // `done` gets the resume data before the completion is queued, so a caller has the data in
    // hand by the time it sees -999. Without a transfer there is nothing to continue and the data
    // is empty.
    done(transfer ? transfer->pause() : QByteArray());
    finish({}, {}, cancelledError());
}

void KTDownloadTaskPrivate::deliver(const KTDownloadResponse &response)
{
    KTDownloadSession::Destination chooser;
    {
        const std::lock_guard lock(mutex);
        // Copied under the lock because `finish` clears the member, and called after the lock is
        // released so that it may use the task's own methods, which take the same mutex.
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

// The `completed` flag makes later calls do nothing, so a cancel that loses the race against a
// finished transfer changes nothing. The completion and the self-reference are moved out under the
// lock and travel in the queued block: the handler runs without the mutex, and the task stays
// alive until it has returned. Outside work ends only after the handler, so blocks the handler
// queues are already waiting when the count drops.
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
    // The path comes from data handed in by the caller, so a file outside this session's folder is
    // left alone.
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
        // From here the task holds itself, so the caller may drop its pointer while the transfer
        // runs; `finish` breaks the cycle.
        d->running = self;
    }
    // Counted before posting, since the delegate thread could otherwise finish the task and end
    // the work before it was begun.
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
    // A suspended task has no transfer to stop, so it ends right here on the calling thread. Its
    // only file is the one its resume data names.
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
        // Resume data that still decodes is handed back unchanged, and unreadable data becomes
        // empty. A task made from a request gets data with zero bytes on disk and an unknown total
        // (-1), which describes a download from the start.
        if (d->resumeData)
            data = d->decodedResumeData() ? *d->resumeData : QByteArray();
        else
            data = KTResumeData{d->request.url(), headersOf(d->request), {}, 0, {}, {}, -1}.encoded();
        const auto run = [self, done, data] {
            done(data);
            self->d->finish({}, {}, cancelledError());
        };
        // With the session gone there is no delegate thread left, so the same work runs on the
        // calling thread.
        if (!d->link->post([run](KTDownloadSessionPrivate &) { run(); }))
            run();
        return;
    }
    if (was == State::Running && d->link->post([self, done](KTDownloadSessionPrivate &) { self->d->pause(done); }))
        return;
    // Reached when the task was already cancelled or completed, or when the session is gone. The
    // caller still gets its one answer, with empty data.
    if (!d->link->post([done](KTDownloadSessionPrivate &) { done({}); }))
        done({});
}
