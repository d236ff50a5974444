/*
 * Sends JSON calls over HTTP and sorts each answer into success or failure. A call is built on the
 * caller's thread, then queued on the client's own thread, which must be the main one because the
 * waiting list and the running count have no lock. Calls start while slots are free, and each
 * finished one frees its slot, reports its result and lets the next start.
 */
#include "KTApiClient.h"

#include "platform/KTDispatch.h"
#include "platform/KTNetwork.h"

#include <QJsonDocument>
#include <QNetworkReply>
#include <QUrlQuery>

namespace {
const QByteArray kJsonContentType = QByteArrayLiteral("application/json; charset=utf-8");

// A reply without an HTTP status reads as 0 and so is no success.
bool isSuccessStatus(int status)
{
    return status >= 200 && status <= 299;
}
}

KTApiClient::KTApiClient(QUrl baseAddress, QString apiKey, SessionId session, QObject *parent)
    : QObject(parent)
    , base(std::move(baseAddress))
    , key(std::move(apiKey))
    , sessionId(std::move(session))
{
}

std::shared_ptr<KTApiOperation> KTApiClient::callStreamed(const QString &path, const QVariantMap &params,
                                                          const std::optional<QVariantMap> &data,
                                                          BytesReceived received, Success success, Failure failure)
{
    // With files fixed to false, a streamed call without data is a GET.
    return submit(path, params, data, false, std::move(received), std::move(success), std::move(failure));
}

std::shared_ptr<KTApiOperation> KTApiClient::call(const QString &path, const QVariantMap &params,
                                                  const std::optional<QVariantMap> &data, bool files,
                                                  Success success, Failure failure)
{
    return submit(path, params, data, files, {}, std::move(success), std::move(failure));
}

std::shared_ptr<KTApiOperation> KTApiClient::submit(const QString &path, const QVariantMap &params,
                                                    const std::optional<QVariantMap> &data, bool files,
                                                    BytesReceived received, Success success, Failure failure)
{
    QUrl url = base;
    // The path is already encoded, and tolerant mode keeps its escapes: base path "/v1" with
    // "/a%20b" gives "/v1/a%20b", not a doubly encoded percent sign.
    url.setPath(base.path(QUrl::FullyEncoded) + path, QUrl::TolerantMode);
    Pending pending;
    pending.operation = std::make_shared<KTApiOperation>();
    pending.success = std::move(success);
    pending.failure = std::move(failure);
    if (received) {
        pending.received = std::move(received);
        // Shared because Pending is copied into one signal handler and moved into another, and
        // both must see the same flag.
        pending.receivedText = std::make_shared<bool>(false);
    }
    if (data || files) {
        // Here params supply only the method and are not sent. With files but no data the body is
        // an empty JSON object.
        pending.verb = params.value(QStringLiteral("method")).toString() == QLatin1String("PUT") ? "PUT" : "POST";
        pending.body = QJsonDocument::fromVariant(data.value_or(QVariantMap())).toJson(QJsonDocument::Compact);
    } else {
        pending.verb = "GET";
        if (!params.isEmpty()) {
            QUrlQuery query;
            for (auto it = params.begin(); it != params.end(); ++it)
                query.addQueryItem(it.key(), it.value().toString());
            url.setQuery(query);
        }
    }
    pending.request = QNetworkRequest(url);
    pending.request.setTransferTimeout(kTimeoutMs);
    pending.request.setSslConfiguration(KTNetwork::tlsConfiguration());
    pending.request.setRawHeader("Accept", "application/json");
    if (!pending.body.isEmpty())
        pending.request.setHeader(QNetworkRequest::ContentTypeHeader, kJsonContentType);
    pending.request.setRawHeader("KT-Key", key.toUtf8());
    // The session is read when the call is made; anonymous calls carry no "MC-Session".
    if (const auto id = sessionId ? sessionId() : std::nullopt)
        pending.request.setRawHeader("MC-Session", id->toUtf8());

    // Taken before pending is moved away, so the caller can be given the operation.
    const auto operation = pending.operation;
    // Paired with endOutsideWork in finish, once per call, and counted from submission so that
    // waiting calls are included.
    KTDispatch::beginOutsideWork();
    if (KTDispatch::isMainThread())
        enqueue(std::move(pending));
    else
        QMetaObject::invokeMethod(this, [this, pending = std::move(pending)]() mutable { enqueue(std::move(pending)); },
                                  Qt::QueuedConnection);
    return operation;
}

void KTApiClient::enqueue(Pending pending)
{
    waiting.push_back(std::move(pending));
    startNext();
}

void KTApiClient::startNext()
{
    // Runs after each submission and each finished call, and fills every free slot in submission
    // order.
    while (running < kMaxInFlight && !waiting.empty()) {
        Pending pending = std::move(waiting.front());
        waiting.pop_front();
        ++running;
        QNetworkReply *reply = network.sendCustomRequest(pending.request, pending.verb, pending.body);
        if (pending.received) {
            // This handler copies pending, so it must be connected before the next one moves it.
            connect(reply, &QNetworkReply::readyRead, this,
                    [reply, pending] { streamPiece(reply, pending, reply->readAll()); });
        }
        connect(reply, &QNetworkReply::finished, this, [this, reply, pending = std::move(pending)] {
            finish(reply, pending);
        });
    }
}

void KTApiClient::streamPiece(QNetworkReply *reply, const Pending &pending, const QByteArray &bytes)
{
    // The last read in finish may find nothing left, and the receiver is not called for that.
    if (bytes.isEmpty())
        return;
    // Only the body of an error answer is kept, for the failure block; the receiver gets the bytes
    // in both cases.
    if (!isSuccessStatus(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()))
        pending.operation->response.body += bytes;
    *pending.receivedText = *pending.receivedText || !QByteArrayView(bytes).trimmed().isEmpty();
    pending.received(bytes);
}

bool KTApiClient::isJsonAnswer(const KTApiResponse &response, bool bodyHasText)
{
    if (!response.transportError.isEmpty() || !isSuccessStatus(response.statusCode))
        return false;
    // A 2xx answer without text, such as a 204, succeeds whatever its content type.
    if (!bodyHasText)
        return true;
    // Parameters and case are ignored: "Text/JSON; charset=utf-8" is compared as "text/json".
    const QByteArray type = response.contentType.split(';').first().trimmed().toLower();
    return type == "application/json" || type == "text/json" || type == "text/javascript";
}

bool KTApiClient::classify(const KTApiResponse &response, QVariant &json)
{
    // The JSON stays invalid for an empty body, which still counts as a success, so success blocks
    // must expect it.
    json = QVariant();
    const bool hasText = !response.body.trimmed().isEmpty();
    if (!isJsonAnswer(response, hasText))
        return false;
    if (!hasText)
        return true;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(response.body, &error);
    // A 2xx answer that claims to be JSON but does not parse is a failure.
    if (error.error != QJsonParseError::NoError)
        return false;
    json = document.toVariant();
    return true;
}

void KTApiClient::finish(QNetworkReply *reply, const Pending &pending)
{
    // The reply is still emitting its signal, so it is deleted later, from the event loop.
    reply->deleteLater();
    // The slot is freed before the blocks run, so a call submitted from inside one can start at
    // once.
    --running;
    KTApiResponse &response = pending.operation->response;
    response.statusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A streamed call has had its body so far already.
    if (pending.received)
        streamPiece(reply, pending, reply->readAll());
    else
        response.body += reply->readAll();
    response.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    response.sessionHeader = reply->rawHeader("MC-Session");
    // An HTTP error status still carries an answer; only a missing answer is a transport failure.
    if (response.statusCode == 0 && reply->error() != QNetworkReply::NoError) {
        // A non-empty transport error is also what makes isJsonAnswer reject the answer.
        response.transportError = reply->errorString();
        // After a failed handshake Qt keeps failing on the cached connection until it is cleared.
        network.clearConnectionCache();
    }
    pending.operation->finished = true;
    // Remains invalid for a streamed call, whose success block receives it all the same.
    QVariant json;
    // A streamed answer is the caller's to parse.
    if (pending.received ? isJsonAnswer(response, *pending.receivedText) : classify(response, json)) {
        if (pending.success)
            pending.success(*pending.operation, json);
    } else if (pending.failure) {
        pending.failure(*pending.operation);
    }
    KTDispatch::endOutsideWork();
    startNext();
}
