#pragma once

#include "platform/KTDownloadSession.h"

#include <QByteArray>
#include <QString>
#include <QThread>

#include <atomic>
#include <memory>
#include <mutex>

// One download task of a test and what became of it.
struct DownloadRun {
    struct Outcome {
        bool done = false;
        KTDownloadResponse response;
        QString filePath;
        KTDownloadError error;
        bool completedOnMainThread = false;
        std::atomic<bool> destinationAsked{false};
        std::atomic<bool> destinationOnMainThread{false};
    };

    std::shared_ptr<KTDownloadTask> task;
    std::shared_ptr<Outcome> outcome = std::make_shared<Outcome>();

    // A task whose destination is `destination`; not yet resumed.
    static DownloadRun make(KTDownloadSession &session, const QNetworkRequest &request, const QString &destination);
    static DownloadRun fromResumeData(KTDownloadSession &session, const QByteArray &resumeData,
                                      const QString &destination);
    // Runs the main queue until the completion has run; false on time-out.
    bool finish(int timeoutMs = 60000) const;
    // Pauses and waits for the completion; the resume data, or nothing when the wait timed out.
    std::optional<QByteArray> pause() const;
};

// Runs the event loop until `condition` holds; false on time-out.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 20000);
QByteArray randomBytes(qsizetype size, quint32 seed);
QByteArray fileBytes(const QString &path);
bool writeFile(const QString &path, const QByteArray &bytes);
// Names of the files in `folder`.
QStringList filesIn(const QString &folder);
