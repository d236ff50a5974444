#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

// What came back from one API call: the status (0 without a response), the raw body and the
// headers the endpoints read.
struct KTApiResponse {
    int statusCode = 0;
    QByteArray body;
    QByteArray contentType;
    QByteArray sessionHeader; // "MC-Session"
    QString transportError;   // empty when the server answered
};

// The one error record through which every server failure reaches the screens.
class KTApiError
{
public:
    explicit KTApiError(int statusCode = 0) : statusCode(statusCode) {}
    virtual ~KTApiError() = default;

    int statusCode = 0;
    std::optional<QString> type;
    std::optional<QString> message;
    std::optional<QString> context;

    // Decodes a failed call: its status, and the "error" object of its body when there is one.
    // A type beginning with "Validation", or none at all, gives a validation error.
    static std::shared_ptr<KTApiError> fromRequest(const KTApiResponse &response);
};

class KTApiValidationError : public KTApiError
{
public:
    using KTApiError::KTApiError;
    std::optional<QString> property;
};
