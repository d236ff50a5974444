#pragma once

// The insides of the download session and its tasks, shared by their two source files.

#include "KTDownloadSession.h"
#include "KTDownloadTransfer.h"
#include "KTResumeData.h"

#include <QNetworkAccessManager>
#include <QThread>

#include <atomic>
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
