/*
 * Converts between JSON text, Qt's JSON types and std::string, and reads and writes the tagged UTC
 * date object. The two date functions mirror each other to the second: dateValue drops
 * milliseconds, while dateFromValue accepts them.
 */
#include "Json.h"

#include <QJsonDocument>

namespace devserver {

std::string toJsonText(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

std::string toJsonText(const QJsonArray &array)
{
    return QJsonDocument(array).toJson(QJsonDocument::Compact).toStdString();
}

std::optional<QJsonObject> parseObject(const std::string &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
    // A top-level array parses without an error, so the object test is needed as well; an empty
    // text already fails as a parse error.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

QJsonObject dateValue(const QDateTime &moment)
{
    // A moment of 14:30 at UTC+2 is written as 12:30:00, with no zone suffix.
    const QDateTime utc = moment.toUTC();
    return {{QStringLiteral("__type__"), QStringLiteral("date")},
            {QStringLiteral("data"), QString(utc.date().toString(Qt::ISODate) + QLatin1Char('T')
                                                 + utc.time().toString(QStringLiteral("HH:mm:ss")))}};
}

std::optional<QDateTime> dateFromValue(const QJsonValue &value)
{
    const QJsonObject typed = value.toObject();
    if (typed.value(QStringLiteral("__type__")).toString() != QLatin1String("date"))
        return std::nullopt;
    // Date and time are read apart and joined as UTC: reading them as one local time would
    // fail for times the local zone skipped.
    QString text = typed.value(QStringLiteral("data")).toString();
    // A trailing Z is optional and is dropped because the time is parsed on its own; a date
    // without "T" is refused below.
    if (text.endsWith(QLatin1Char('Z')))
        text.chop(1);
    const qsizetype separator = text.indexOf(QLatin1Char('T'));
    if (separator < 0)
        return std::nullopt;
    const QDate date = QDate::fromString(text.left(separator), Qt::ISODate);
    const QTime time = QTime::fromString(text.mid(separator + 1), Qt::ISODateWithMs);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

// 12 and "12" both give "12"; a null, a boolean or a missing value gives empty text.
QString idText(const QJsonValue &value)
{
    if (value.isDouble())
        return QString::number(value.toInteger());
    return value.toString();
}

QString fromUtf8(const std::string &text)
{
    // The size is passed along so that a NUL inside the text does not end it early.
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}
}
