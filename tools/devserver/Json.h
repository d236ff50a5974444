#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <optional>
#include <string>

// JSON text in and out of the service, and the service's typed date values
// ({"__type__": "date", "data": "yyyy-MM-ddTHH:mm:ss"}, always UTC).
namespace devserver {
std::string toJsonText(const QJsonObject &object);
std::string toJsonText(const QJsonArray &array);
// The object a request body holds; nothing when the body is not one JSON object.
std::optional<QJsonObject> parseObject(const std::string &text);

QJsonObject dateValue(const QDateTime &moment);
// Reads a typed date value; nothing when it is not one or its text is not a UTC time.
std::optional<QDateTime> dateFromValue(const QJsonValue &value);

// Identifiers travel as text or as numbers; both compare as text here.
QString idText(const QJsonValue &value);
QString fromUtf8(const std::string &text);
}
