#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace httplib {
struct Response;
}

// The answers of the service: JSON documents and its one error shape,
// {"error": {"__type__", "message", "context", "property"}}.
namespace devserver {
struct ApiError {
    int status = 400;
    QString type;
    QString message;
    QJsonValue context = QJsonValue::Null;
    QJsonValue property = QJsonValue::Null;
};

ApiError validationError(const QString &property, const QString &message);
ApiError bodyNotAnObject();
ApiError notFound(const QString &path);
QJsonObject errorBody(const ApiError &error);

void replyJson(httplib::Response &response, const QJsonObject &body, int status = 200);
void replyJson(httplib::Response &response, const QJsonArray &body);
void replyError(httplib::Response &response, const ApiError &error);
}
