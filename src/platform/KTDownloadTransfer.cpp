#include "KTDownloadTransfer.h"

#include "KTFreeSpace.h"
#include "KTLogging.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QUuid>

namespace {
constexpr qint64 bufferSize = 256 * 1024;
// When the disk is slower than the network, the body waits in the socket, not in memory.
constexpr qint64 replyBufferSize = 4 * 1024 * 1024;
// A transfer that receives nothing for this long has failed (unless the request says otherwise).
constexpr int idleTimeoutMs = 60 * 1000;
constexpr int maxRedirects = 10;

struct ContentRange {
    qint64 first = -1;
    qint64 total = -1;  // -1 when the server does not say
};

// "bytes FIRST-LAST/TOTAL" or "bytes FIRST-LAST/*".
std::optional<ContentRange> parseContentRange(const QByteArray &header)
{
    static const QRegularExpression pattern(QStringLiteral("^bytes\\s+(\\d+)-(\\d+)/(\\d+|\\*)$"));
    const auto match = pattern.match(QString::fromLatin1(header.trimmed()));
    if (!match.hasMatch())
        return std::nullopt;
    ContentRange range;
    range.first = match.captured(1).toLongLong();
    if (match.captured(3) != QLatin1String("*"))
        range.total = match.captured(3).toLongLong();
    return range;
}

QByteArray mimeTypeOf(const QNetworkReply &reply)
{
    const QByteArray type = reply.rawHeader("Content-Type");
    // "Text/HTML; charset=utf-8" becomes "text/html".
    const qsizetype parameters = type.indexOf(';');
    return (parameters < 0 ? type : type.left(parameters)).trimmed().toLower();
}

int errorCodeFor(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::RemoteHostClosedError:
        return KTDownloadError::NetworkConnectionLost;
    // The transfer timeout aborts the reply; a cancel of ours disconnects before aborting.
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        return KTDownloadError::TimedOut;
    default:
        return KTDownloadError::Unknown;
    }
}
}

KTDownloadTransfer::KTDownloadTransfer(QNetworkAccessManager &network, const QNetworkRequest &request,
                                       const KTResumeData &from, const QString &partialFolder, Callbacks callbacks)
    : network(network)
    , request(request)
    , folder(partialFolder)
    , callbacks(std::move(callbacks))
    , partial(from)
    , buffer(std::make_unique<char[]>(bufferSize))
{
    // The file is stored as sent: byte ranges count bytes of the encoded body.
    this->request.setRawHeader("Accept-Encoding", "identity");
    // A null value removes the header. The caller's own range would not match the partial file;
    // `send` adds the right one when continuing.
    this->request.setRawHeader("Range", QByteArray());
    this->request.setRawHeader("If-Range", QByteArray());
    // Zero means the request sets no time-out of its own.
    if (this->request.transferTimeout() == 0)
        this->request.setTransferTimeout(idleTimeoutMs);
}

KTDownloadTransfer::~KTDownloadTransfer()
{
    // The signal handlers capture `this`, so the reply must be silenced before the transfer goes
    // away. The partial file is not touched here, as resume data may refer to it.
    stopReply();
}

void KTDownloadTransfer::start()
{
    // On success the file is open and cut to the recorded length. On failure the old file is of no
    // use and a fresh one with a new name takes its place.
    continuing = partial.canContinue() && openContinuation();
    if (!continuing) {
        // A partial file of this session that cannot be continued is of no use any more.
        if (partial.partialIsIn(folder))
            QFile::remove(partial.partialPath);
        if (!openFresh())
            return fail(KTDownloadError::CannotWriteFile, file.errorString());
    }
    send();
}

bool KTDownloadTransfer::openContinuation()
{
    if (!partial.partialIsIn(folder))
        return false;
    file.setFileName(partial.partialPath);
    // A missing file has size 0 and so counts as too short. A longer one is cut back: with 500
    // bytes recorded and 800 in the file, it is resized to 500 and the request asks from byte 500.
    if (file.size() < partial.bytesOnDisk) {
        qCInfo(lcPlatform) << "download: partial file missing or shorter than recorded, starting over" << partial.url;
        return false;
    }
    // Bytes past the recorded end arrived after the pause was recorded; they are asked for again.
    return file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)
           && file.resize(partial.bytesOnDisk);
}

bool KTDownloadTransfer::openFresh()
{
    // `openContinuation` may have opened the old file and then failed to resize it; a file must be
    // closed before it gets another name.
    file.close();
    QDir().mkpath(folder);
    file.setFileName(QDir(folder).filePath(QStringLiteral("download-%1.partial")
                                               .arg(QUuid::createUuid().toString(QUuid::WithoutBraces))));
    partial.partialPath = file.fileName();
    startOver();
    // Append puts each write at the current end, also after the file was emptied with `resize(0)`.
    // Unbuffered writes report their errors at once, so `bytesOnDisk` does not count bytes still
    // waiting in a buffer of ours.
    return file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::NewOnly | QIODevice::Unbuffered);
}

// Resets only the record. The caller empties or replaces the file itself, otherwise `bytesOnDisk`
// would no longer match it.
void KTDownloadTransfer::startOver()
{
    partial.bytesOnDisk = 0;
    partial.entityTag.clear();
    partial.lastModified.clear();
    partial.expectedTotal = -1;
}

void KTDownloadTransfer::send()
{
    // The range headers go on a copy, so a later plain request from `restartPlain` does not carry
    // them.
    QNetworkRequest sent = request;
    if (continuing) {
        // With 500 bytes on disk this asks for "bytes=500-". `If-Range` makes the server send the
        // whole file instead when the resource has changed.
        sent.setRawHeader("Range", "bytes=" + QByteArray::number(partial.bytesOnDisk) + '-');
        sent.setRawHeader("If-Range", partial.ifRange());
    }
    // Redirects are followed here: Qt's own following merges the heads of both answers.
    sent.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Each reply is judged anew, including the one after a redirect.
    accepted = false;
    reply = network.get(sent);
    reply->setReadBufferSize(replyBufferSize);
    connections = {QObject::connect(reply, &QNetworkReply::readyRead, reply, [this] { onReadyRead(); }),
                   QObject::connect(reply, &QNetworkReply::finished, reply, [this] { onFinished(); })};
}

void KTDownloadTransfer::onReadyRead()
{
    // When `accept` returns false it has already failed, redirected or restarted, and `reply` may
    // be null or a new one, so nothing more may be done here.
    if (!accepted && !accept())
        return;
    if (!drain())
        return fail(KTDownloadError::CannotWriteFile, file.errorString());
    reportProgress();
}

void KTDownloadTransfer::onFinished()
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An answer without a body may finish without any `readyRead`, so its head is judged here.
    // Status 0 means no HTTP answer came, which is reported further down.
    if (!accepted && status != 0 && !accept())
        return;
    // Drained before the error is looked at, so that bytes which arrived ahead of a dropped
    // connection still count towards the resume data.
    if (accepted && !drain())
        return fail(KTDownloadError::CannotWriteFile, file.errorString());
    if (reply->error() != QNetworkReply::NoError)
        return fail(errorCodeFor(reply->error()), reply->errorString());
    if (!accepted)
        return fail(KTDownloadError::Unknown, QStringLiteral("No HTTP answer for %1").arg(reply->url().toString()));
    // With 1000 bytes announced and 600 on disk the transfer fails with -1005. A total of -1 skips
    // the check, as there is nothing to compare with.
    if (partial.expectedTotal >= 0 && partial.bytesOnDisk != partial.expectedTotal) {
        return fail(KTDownloadError::NetworkConnectionLost,
                    QStringLiteral("The body ended after %1 of %2 bytes").arg(partial.bytesOnDisk).arg(partial.expectedTotal));
    }
    stopReply();
    file.close();
    if (file.error() != QFileDevice::NoError)
        return fail(KTDownloadError::CannotWriteFile, file.errorString());
    // A total the server did not announce is known now, so the last progress report shows the
    // transfer as complete.
    partial.expectedTotal = partial.bytesOnDisk;
    response.expectedLength = partial.bytesOnDisk;
    reportProgress();
    // This stays the last step: the callback completes the task that owns this transfer.
    callbacks.finished(response, {0, {}, {}});
}

// Judges the head of the answer: continue the partial file, start it over, or fail.
bool KTDownloadTransfer::accept()
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if ((status == 301 || status == 302 || status == 303 || status == 307 || status == 308) && reply->hasRawHeader("Location")) {
        followRedirect();
        return false;
    }
    if (continuing) {
        if (status == 206 && continuesPartial()) {
            accepted = true;
            const auto range = parseContentRange(reply->rawHeader("Content-Range"));
            const qint64 rest = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
            partial.expectedTotal = range->total >= 0 ? range->total : partial.bytesOnDisk + rest;
        } else if (status == 416 || status == 206) {
            restartPlain();
            return false;
        } else if (status >= 200 && status <= 299) {
            // The server sends the whole file again (the validator changed, or it ignores ranges).
            qCInfo(lcPlatform) << "download: whole answer to a continuation, starting over" << partial.url;
            if (!file.resize(0)) {
                fail(KTDownloadError::CannotWriteFile, file.errorString());
                return false;
            }
            startOver();
            continuing = false;
        }
    }
    if (status < 200 || status > 299) {
        fail(KTDownloadError::BadServerResponse,
             QStringLiteral("The server answered %1 for %2").arg(status).arg(reply->url().toString()));
        return false;
    }
    if (!accepted) {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        partial.expectedTotal = length.isValid() ? length.toLongLong() : -1;
    }
    accepted = true;
    partial.entityTag = reply->rawHeader("ETag");
    partial.lastModified = reply->rawHeader("Last-Modified");
    response.url = reply->url();
    response.statusCode = status;
    response.mimeType = mimeTypeOf(*reply);
    response.expectedLength = partial.expectedTotal;
    return hasRoom();
}

// The rest of the file and the whole file again (its copy or unpacked contents) must fit.
bool KTDownloadTransfer::hasRoom()
{
    if (partial.expectedTotal < 0)
        return true;
    const qint64 needed = partial.expectedTotal - partial.bytesOnDisk + partial.expectedTotal;
    const qint64 available = KTFreeSpace::bytesAvailable(folder);
    if (available < 0 || needed <= available)
        return true;
    stopReply();
    file.close();
    // A continuation keeps what arrived before; a fresh file is empty and goes.
    QByteArray resumeData;
    if (partial.canContinue())
        resumeData = partial.encoded();
    else
        QFile::remove(partial.partialPath);
    const QString message = QStringLiteral("Not enough free space: needs %1, %2 available")
                                .arg(KTFreeSpace::text(needed), KTFreeSpace::text(available));
    qCInfo(lcPlatform) << "download refused:" << message << partial.url;
    KTDownloadError error{KTDownloadError::NotEnoughSpace, message, resumeData};
    error.bytesNeeded = needed;
    error.bytesAvailable = available;
    callbacks.finished(response, error);
    return false;
}

// A 206 continues the partial file when it starts where the file ends and comes from the
// same version of the resource.
bool KTDownloadTransfer::continuesPartial() const
{
    const auto range = parseContentRange(reply->rawHeader("Content-Range"));
    // With 500 bytes on disk, a part starting at 400 or 600 is refused.
    if (!range || range->first != partial.bytesOnDisk)
        return false;
    const QByteArray tag = reply->rawHeader("ETag");
    // When both sides have an ETag it alone decides; the modification date is compared only
    // without such a pair. A validator missing on either side does not count as a mismatch.
    if (!partial.entityTag.isEmpty() && !tag.isEmpty())
        return tag == partial.entityTag;
    const QByteArray modified = reply->rawHeader("Last-Modified");
    return partial.lastModified.isEmpty() || modified.isEmpty() || modified == partial.lastModified;
}

// Asks the new address the same question; never from HTTPS to plain HTTP.
void KTDownloadTransfer::followRedirect()
{
    const QUrl from = reply->url();
    // `Location` may be relative, so it is resolved against the address that sent it.
    const QUrl target = from.resolved(QUrl::fromEncoded(reply->rawHeader("Location")));
    const QString scheme = target.scheme();
    const bool followed = target.isValid() && (scheme == QLatin1String("https") || scheme == QLatin1String("http"))
                          && !(from.scheme() == QLatin1String("https") && scheme != QLatin1String("https"));
    // The counter rises only for a target that may be followed. Counting from 0, ten redirects are
    // followed and the eleventh fails.
    if (!followed || ++redirects > maxRedirects) {
        return fail(KTDownloadError::Unknown,
                    QStringLiteral("The redirect from %1 to %2 is not followed").arg(from.toString(), target.toString()));
    }
    stopReply();
    // The new address stays in `request` for later sends, while `partial.url` keeps the original
    // one, so resume data asks the original address again.
    request.setUrl(target);
    send();
}

void KTDownloadTransfer::restartPlain()
{
    if (restarted)
        return fail(KTDownloadError::BadServerResponse, QStringLiteral("The server cannot continue %1").arg(partial.url.toString()));
    qCInfo(lcPlatform) << "download: the continuation was refused, asking for the whole file" << partial.url;
    restarted = true;
    // The refused reply goes first, so none of its body can reach the emptied file. The file stays
    // open for appending, and the new body begins at byte 0.
    stopReply();
    if (!file.resize(0))
        return fail(KTDownloadError::CannotWriteFile, file.errorString());
    startOver();
    continuing = false;
    send();
}

// Moves what the reply holds into the file; false on a write error.
bool KTDownloadTransfer::drain()
{
    while (reply->bytesAvailable() > 0) {
        const qint64 count = reply->read(buffer.get(), bufferSize);
        if (count <= 0)
            break;
        received += count;
        if (file.write(buffer.get(), count) != count)
            return false;
        // Counted only after the whole chunk was written. After continuing from 500 bytes with 300
        // new ones, `received` is 300 and `bytesOnDisk` is 800.
        partial.bytesOnDisk += count;
    }
    return true;
}

void KTDownloadTransfer::reportProgress()
{
    if (callbacks.progress)
        callbacks.progress(received, partial.bytesOnDisk, partial.expectedTotal);
}

void KTDownloadTransfer::fail(int code, const QString &message)
{
    qCInfo(lcPlatform) << "download failed:" << code << message;
    stopReply();
    file.close();
    // What arrived stays for a retry when it can be continued; after a write error the file
    // cannot be trusted.
    QByteArray resumeData;
    // Either the resume data takes over the partial file or the file is deleted, so no file stays
    // without something that refers to it.
    if (code != KTDownloadError::CannotWriteFile && partial.canContinue())
        resumeData = partial.encoded();
    else
        QFile::remove(partial.partialPath);
    callbacks.finished(response, {code, message, resumeData});
}

// Reports nothing through the callbacks; the task's `stop` completes the task with -999.
void KTDownloadTransfer::cancel()
{
    stopReply();
    file.close();
    QFile::remove(partial.partialPath);
}

QByteArray KTDownloadTransfer::pause()
{
    // Bytes already waiting in the reply are saved so they need not be fetched again. Before the
    // head is accepted they may belong to an error page or a redirect, so they are dropped.
    if (reply && accepted)
        drain();
    stopReply();
    file.close();
    if (partial.canContinue() && file.error() == QFileDevice::NoError)
        return partial.encoded();
    QFile::remove(partial.partialPath);
    // Bytes that arrived but cannot be continued give empty data, which tells the caller that the
    // transfer cannot be resumed.
    if (partial.bytesOnDisk > 0)
        return {};
    // Nothing arrived yet: what remains is the request itself.
    KTResumeData fresh;
    fresh.url = partial.url;
    fresh.headers = partial.headers;
    return fresh.encoded();
}

void KTDownloadTransfer::stopReply()
{
    // Makes a repeated call harmless, for example from the destructor after a failure.
    if (!reply)
        return;
    // `abort` emits `finished` at once, so the handlers are disconnected first; otherwise stopping
    // would run `onFinished` and report a second ending.
    for (const auto &connection : connections)
        QObject::disconnect(connection);
    if (reply->isRunning())
        reply->abort();
    // This can run inside one of the reply's own signals, where deleting it directly would destroy
    // the sender during its call.
    reply->deleteLater();
    reply = nullptr;
}
