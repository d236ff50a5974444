#pragma once

#include "KTApiError.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QObject>
#include <QUrl>
#include <QVariant>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

// One API call: filled in when it finishes.
struct KTApiOperation {
    KTApiResponse response;
    bool finished = false;
};

// The JSON-over-HTTPS client of the service: the two headers on every call, the method chosen
// by the body, at most two calls in flight (the rest wait in submission order), answers
// classified as success or failure, and both blocks delivered on the main thread.
class KTApiClient : public QObject
{
    Q_OBJECT

public:
    using Success = std::function<void(const KTApiOperation &operation, const QVariant &json)>;
    using Failure = std::function<void(const KTApiOperation &operation)>;
    static constexpr int kMaxInFlight = 2;
    static constexpr int kTimeoutMs = 60000;

    // The session identifier a call carries as "MC-Session", read when the call is made;
    // nothing for an anonymous call.
    using SessionId = std::function<std::optional<QString>()>;

    KTApiClient(QUrl base, QString apiKey, SessionId sessionId = {}, QObject *parent = nullptr);

    // `path` is relative to the base and already percent-encoded. With `data` (or `files`)
    // the call is a PUT when params["method"] is "PUT", else a POST with `data` as its JSON
    // body; without them it is a GET with params in the query. Safe to call from any thread.
    std::shared_ptr<KTApiOperation> call(const QString &path, const QVariantMap &params,
                                         const std::optional<QVariantMap> &data, bool files,
                                         Success success, Failure failure);
    // The same, but `success` gets no JSON: `received` is handed the body's bytes as they
    // arrive (on the main thread, before the answer is classified), so that the caller can
    // parse a large answer during its transfer. Status, content type and transport still
    // decide between success and failure. `operation.response.body` holds the body of an
    // answer that is not a 2xx only (for its error): a large answer is not held twice.
    using BytesReceived = std::function<void(QByteArrayView bytes)>;
    std::shared_ptr<KTApiOperation> callStreamed(const QString &path, const QVariantMap &params,
                                                 const std::optional<QVariantMap> &data, BytesReceived received,
                                                 Success success, Failure failure);

    int inFlight() const { return running; }
    // Whether a 2xx answer with this body and content type is a success, and its JSON.
    static bool classify(const KTApiResponse &response, QVariant &json);
    // Whether a 2xx answer may be JSON: without text in its body, or of a JSON content type.
    static bool isJsonAnswer(const KTApiResponse &response, bool bodyHasText);

private:
    struct Pending {
        QNetworkRequest request;
        QByteArray verb;
        QByteArray body;
        std::shared_ptr<KTApiOperation> operation;
        Success success;
        Failure failure;
        BytesReceived received;
        // Whether a streamed body had more than white space.
        std::shared_ptr<bool> receivedText;
    };

    std::shared_ptr<KTApiOperation> submit(const QString &path, const QVariantMap &params,
                                           const std::optional<QVariantMap> &data, bool files,
                                           BytesReceived received, Success success, Failure failure);
    void enqueue(Pending pending);
    void startNext();
    static void streamPiece(QNetworkReply *reply, const Pending &pending, const QByteArray &bytes);
    void finish(QNetworkReply *reply, const Pending &pending);

    QUrl base;
    QString key;
    SessionId sessionId;
    QNetworkAccessManager network;
    std::deque<Pending> waiting;
    int running = 0;
};
