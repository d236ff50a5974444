/*
 * Turns a failed call's response into an error object that keeps the status whatever the body
 * holds. Fields that are absent or not strings stay unset, which keeps a missing text distinct
 * from an empty one.
 */
#include "KTApiError.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {
std::optional<QString> textAt(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}
}

std::shared_ptr<KTApiError> KTApiError::fromRequest(const KTApiResponse &response)
{
    // A body that is empty or not a JSON object yields an empty object here, so the lookup finds
    // nothing and the result carries the status alone.
    const QJsonValue errorValue = QJsonDocument::fromJson(response.body).object().value(QStringLiteral("error"));
    if (!errorValue.isObject())
        return std::make_shared<KTApiError>(response.statusCode);
    const QJsonObject error = errorValue.toObject();
    const auto type = textAt(error, QStringLiteral("__type__"));
    std::shared_ptr<KTApiError> decoded;
    if (!type || type->startsWith(QLatin1String("Validation"))) {
        auto validation = std::make_shared<KTApiValidationError>(response.statusCode);
        validation->property = textAt(error, QStringLiteral("property"));
        decoded = validation;
    } else {
        decoded = std::make_shared<KTApiError>(response.statusCode);
    }
    decoded->type = type;
    decoded->context = textAt(error, QStringLiteral("context"));
    decoded->message = textAt(error, QStringLiteral("message"));
    return decoded;
}
