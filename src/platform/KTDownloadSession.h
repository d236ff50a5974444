#pragma once

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

class KTDownloadSessionPrivate;
class KTDownloadTaskPrivate;

// What the server answered for a transfer: the final URL, the HTTP status and the headers.
struct KTDownloadResponse {
    QUrl url;
    int statusCode = 0;
    QByteArray mimeType;
    qint64 expectedLength = -1;
};

// A failed transfer. The codes follow the URL loading system's: -999 a cancel (also a pause),
// -1011 an HTTP status outside 200-299, -1005 a dropped connection or short body, -1001 a
// timeout, -3000 the file could not be written, 640 the file would not fit on the disk (refused
// before its first byte is written), -1 anything else.
struct KTDownloadError {
    static constexpr int Cancelled = -999;
    static constexpr int BadServerResponse = -1011;
    static constexpr int NetworkConnectionLost = -1005;
    static constexpr int TimedOut = -1001;
    static constexpr int CannotWriteFile = -3000;
    static constexpr int NotEnoughSpace = 640;
    static constexpr int Unknown = -1;

    int code = 0;
    QString message;
    // A transfer that failed after some bytes of a file with a validator (ETag or
    // Last-Modified) keeps its partial file and carries resume data to continue it, as a pause
    // does; empty otherwise.
    QByteArray resumeData;
    // For NotEnoughSpace: the room the transfer asked for and the room there was.
    qint64 bytesNeeded = 0;
    qint64 bytesAvailable = 0;
    bool isError() const { return code != 0; }
};

// The fraction of a transfer done, readable from any thread; observers run on the session's
// delegate thread, so those that touch the interface move to the main thread themselves.
class KTProgress
{
public:
    using Observer = std::function<void(double fractionCompleted)>;

    double fractionCompleted() const;
    qint64 completedUnitCount() const;
    qint64 totalUnitCount() const;
    // One observer at a time; an empty one stops observing.
    void observeFractionCompleted(Observer observer);

    KTProgress();
    ~KTProgress();
    KTProgress(const KTProgress &) = delete;
    KTProgress &operator=(const KTProgress &) = delete;

    // Used by the session.
    void update(qint64 completed, qint64 total);

private:
    struct State;
    std::unique_ptr<State> state;
};

// One transfer into a file. Created suspended; `resume` starts it once. Every method may be
// called from any thread.
class KTDownloadTask
{
public:
    enum class State { Suspended, Running, Canceling, Completed };

    State state() const;
    void resume();
    // Stops the transfer; the completion reports -999 and the partial file is deleted.
    void cancel();
    // Stops the transfer keeping what arrived; `done` runs on the delegate thread with the
    // resume data, empty when the transfer cannot be continued. The completion reports -999.
    void cancelByProducingResumeData(std::function<void(const QByteArray &resumeData)> done);
    std::shared_ptr<KTProgress> progress() const;
    // Body bytes this task received from the network (a continuation counts only the rest).
    qint64 bytesReceived() const;

    ~KTDownloadTask();
    KTDownloadTask(const KTDownloadTask &) = delete;
    KTDownloadTask &operator=(const KTDownloadTask &) = delete;

private:
    friend class KTDownloadSession;
    friend class KTDownloadSessionPrivate;
    KTDownloadTask();
    std::unique_ptr<KTDownloadTaskPrivate> d;
};

// The download session: transfers run on a delegate thread of its own, received bytes go into
// a partial file under `partialFolder`, a pause keeps that file with the validators (ETag or
// Last-Modified) so a continuation asks only for the rest (`Range` with `If-Range`). A 206 that
// continues where the file ends is appended; a 200 starts over; a 416 or a changed validator
// starts over with a plain request. A body shorter than announced is a failure.
//
// When a transfer succeeds, `destination` runs on the delegate thread and names the file the
// data moves to (replacing any file there); then `completion` runs on the main thread with that
// file, and the caller deletes it when done. On failure `completion` gets the error and an empty
// path; no file is left behind unless the error carries resume data for it.
//
// Once the answer says how long the file is, the transfer goes on only when the partial folder's
// file system has room for the rest of it plus the whole file again: a finished file is copied
// or unpacked beside itself before it is deleted. Otherwise it fails with NotEnoughSpace before
// writing a byte (KTFreeSpace, which a test can limit).
class KTDownloadSession
{
public:
    using Destination = std::function<QString(const KTDownloadResponse &response)>;
    using Completion = std::function<void(const KTDownloadResponse &response, const QString &filePath,
                                          const KTDownloadError &error)>;

    explicit KTDownloadSession(const QString &partialFolder);
    ~KTDownloadSession();
    KTDownloadSession(const KTDownloadSession &) = delete;
    KTDownloadSession &operator=(const KTDownloadSession &) = delete;

    std::shared_ptr<KTDownloadTask> downloadTask(const QNetworkRequest &request, Destination destination,
                                                 Completion completion);
    // From the resume data of a pause; data the session cannot read fails the task when it starts.
    std::shared_ptr<KTDownloadTask> downloadTaskWithResumeData(const QByteArray &resumeData, Destination destination,
                                                               Completion completion);

    // Stops every transfer; their completions report -999 and their partial files are deleted.
    void invalidateAndCancel();
    // The partial files the running transfers write to now; asked of the delegate thread, so
    // never call it from there.
    QStringList partialFilesInUse();
    QString partialFolder() const;

private:
    std::unique_ptr<KTDownloadSessionPrivate> d;
};
