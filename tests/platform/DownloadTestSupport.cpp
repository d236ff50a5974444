/*
 * Runs single downloads for tests and records what their callbacks report, with helpers for
 * waiting, repeatable data and files. A DownloadRun and its two callbacks share one Outcome, so a
 * callback that comes after a wait has timed out still has somewhere to write. Creating a run does
 * not start it; the test resumes the task, then finish or pause runs the event loop until the
 * completion has set done.
 */
#include "DownloadTestSupport.h"

#include "platform/KTDispatch.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace {

// This callback may run off the main thread, which is why the two flags it sets are atomic. The
// path is the same whatever the response.
KTDownloadSession::Destination destinationFor(const std::shared_ptr<DownloadRun::Outcome> &outcome, const QString &path)
{
    return [outcome, path](const KTDownloadResponse &) {
        outcome->destinationAsked = true;
        outcome->destinationOnMainThread = KTDispatch::isMainThread();
        return path;
    };
}

KTDownloadSession::Completion completionFor(const std::shared_ptr<DownloadRun::Outcome> &outcome)
{
    return [outcome](const KTDownloadResponse &response, const QString &filePath, const KTDownloadError &error) {
        outcome->response = response;
        outcome->filePath = filePath;
        outcome->error = error;
        outcome->completedOnMainThread = KTDispatch::isMainThread();
        // Set last, because a waiting test reads the other fields as soon as it sees this one.
        outcome->done = true;
    };
}
}

DownloadRun DownloadRun::make(KTDownloadSession &session, const QNetworkRequest &request, const QString &destination)
{
    DownloadRun run;
    run.task = session.downloadTask(request, destinationFor(run.outcome, destination), completionFor(run.outcome));
    return run;
}

DownloadRun DownloadRun::fromResumeData(KTDownloadSession &session, const QByteArray &resumeData,
                                        const QString &destination)
{
    DownloadRun run;
    run.task = session.downloadTaskWithResumeData(resumeData, destinationFor(run.outcome, destination),
                                                  completionFor(run.outcome));
    return run;
}

bool DownloadRun::finish(int timeoutMs) const
{
    const auto outcome = this->outcome;
    return waitUntil([outcome] { return outcome->done; }, timeoutMs);
}

std::optional<QByteArray> DownloadRun::pause() const
{
    // Both are shared with the callback because it may run after this function has given up and
    // returned; the mutex covers a callback on another thread.
    auto resumeData = std::make_shared<std::optional<QByteArray>>();
    auto mutex = std::make_shared<std::mutex>();
    task->cancelByProducingResumeData([resumeData, mutex](const QByteArray &data) {
        const std::lock_guard lock(*mutex);
        *resumeData = data;
    });
    if (!finish())
        return std::nullopt;
    const std::lock_guard lock(*mutex);
    return *resumeData;
}

bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // The condition is tested before the deadline, so one that already holds succeeds even with a
    // time-out of 0.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Keeps the loop from spinning when there are no events to process.
        QThread::msleep(2);
    }
    return true;
}

QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    // Fills whole 32-bit words first, then the remainder byte by byte: for size 10, two words
    // cover bytes 0 to 7 and the loop adds 8 and 9. The same seed and size repeat the same bytes.
    generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    for (qsizetype i = size / 4 * 4; i < size; ++i)
        bytes[i] = char(generator.bounded(256));
    return bytes;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened looks the same as an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // Replaces earlier content, and reports a short write as failure.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot);
}
