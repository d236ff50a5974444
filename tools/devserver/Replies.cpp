#include "Replies.h"

#include "Json.h"

#include <httplib.h>

namespace devserver {
namespace {
// With a charset the HTTP library leaves the body uncompressed: it would otherwise encode it
// with brotli at its slowest quality whenever a client offers "br", seconds for a large catalogue.
const char *const jsonType = "application/json; charset=utf-8";
}

ApiError validationError(const QString &property, const QString &message)
{
    return {400, QStringLiteral("ValidationError"), message, QJsonValue::Null, property};
}

ApiError bodyNotAnObject()
{
    return {400, QStringLiteral("ValidationError"), QStringLiteral("The body is not a JSON object.")};
}

ApiError notFound(const QString &path)
{
    return {404, QStringLiteral("NotFoundError"), QStringLiteral("Nothing is here."), path};
}

QJsonObject errorBody(const ApiError &error)
{
    // An undefined value would drop its key from the object; absent parts are null instead.
    const auto part = [](const QJsonValue &value) { return value.isUndefined() ? QJsonValue(QJsonValue::Null) : value; };
    return {{QStringLiteral("error"), QJsonObject{{QStringLiteral("__type__"), error.type},
                                                  {QStringLiteral("message"), error.message},
                                                  {QStringLiteral("context"), part(error.context)},
                                                  {QStringLiteral("property"), part(error.property)}}}};
}

void replyJson(httplib::Response &response, const QJsonObject &body, int status)
{
    response.status = status;
    response.set_content(toJsonText(body), jsonType);
}

void replyJson(httplib::Response &response, const QJsonArray &body)
{
    response.status = 200;
    response.set_content(toJsonText(body), jsonType);
}

void replyError(httplib::Response &response, const ApiError &error)
{
    replyJson(response, errorBody(error), error.status);
}
}
