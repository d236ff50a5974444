#pragma once

#include "KTDownloadSession.h"
#include "KTResumeData.h"

#include <QFile>
#include <QMetaObject>
#include <QNetworkRequest>

#include <array>
#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

// One download into a partial file, on the session's delegate thread only: sends the request
// (asking for the rest when a partial file can be continued), judges the answer and streams
// the body to disk as it arrives.
class KTDownloadTransfer
{
public:
    struct Callbacks {
        // Body bytes this transfer received, bytes in the partial file, expected total (-1).
        std::function<void(qint64 received, qint64 completed, qint64 total)> progress;
        // Once, unless cancel() or pause() came first: on success the partial file is complete
        // and closed, on failure it is deleted.
        std::function<void(const KTDownloadResponse &response, const KTDownloadError &error)> finished;
    };

    // `request` names the resource; `from` the partial file to continue, if any.
    KTDownloadTransfer(QNetworkAccessManager &network, const QNetworkRequest &request, const KTResumeData &from,
                       const QString &partialFolder, Callbacks callbacks);
    ~KTDownloadTransfer();
    KTDownloadTransfer(const KTDownloadTransfer &) = delete;
    KTDownloadTransfer &operator=(const KTDownloadTransfer &) = delete;

    void start();
    // Stops and deletes the partial file.
    void cancel();
    // Stops keeping the partial file; the resume data, or empty (and no file) when the
    // transfer cannot be continued.
    QByteArray pause();
    QString partialPath() const { return partial.partialPath; }

private:
    bool openFresh();
    bool openContinuation();
    void send();
    void onReadyRead();
    void onFinished();
    bool accept();
    bool hasRoom();
    bool continuesPartial() const;
    void followRedirect();
    void startOver();
    void restartPlain();
    bool drain();
    void reportProgress();
    void fail(int code, const QString &message);
    void stopReply();

    QNetworkAccessManager &network;
    QNetworkRequest request;
    QString folder;
    Callbacks callbacks;
    KTResumeData partial;
    QFile file;
    QNetworkReply *reply = nullptr;
    std::array<QMetaObject::Connection, 2> connections;
    KTDownloadResponse response;
    bool continuing = false;  // the request in flight asks for the rest of the partial file
    bool accepted = false;    // the answer's head was judged and its body goes to the file
    bool restarted = false;
    int redirects = 0;
    qint64 received = 0;
    std::unique_ptr<char[]> buffer;
};
