#include "RequestMasking.h"

#include "Json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace devserver {
namespace {
const QString mask = QStringLiteral("***");

bool isSecret(const QString &key)
{
    static const QString secrets[] = {QStringLiteral("password"), QStringLiteral("facebook_token"),
                                      QStringLiteral("code_verifier"), QStringLiteral("code"),
                                      QStringLiteral("access_token"), QStringLiteral("cc_num"),
                                      QStringLiteral("cc_cvc")};
    return std::find(std::begin(secrets), std::end(secrets), key) != std::end(secrets);
}

QJsonValue maskedValue(const QJsonValue &value);

QJsonObject maskedObject(QJsonObject object)
{
    // The key decides first: a secret key loses its whole value, even an object or array, and
    // other values are searched deeper.
    for (auto it = object.begin(); it != object.end(); ++it)
        *it = isSecret(it.key()) ? QJsonValue(mask) : maskedValue(*it);
    return object;
}

QJsonValue maskedValue(const QJsonValue &value)
{
    if (value.isObject())
        return maskedObject(value.toObject());
    if (!value.isArray())
        return value;
    QJsonArray array = value.toArray();
    for (auto it = array.begin(); it != array.end(); ++it)
        *it = maskedValue(*it);
    return array;
}
}

QString maskedQuery(const std::string &query)
{
    QStringList pairs = fromUtf8(query).split(QLatin1Char('&'));
    for (QString &pair : pairs) {
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        // The key is decoded only for the comparison, so "c%6Fde=abc" is recognised as "code" and
        // becomes "c%6Fde=***". Without "=", left(-1) yields the whole pair and the check below
        // leaves it alone.
        const QString key = QUrl::fromPercentEncoding(pair.left(equals).toUtf8());
        if (equals >= 0 && isSecret(key))
            pair = pair.left(equals + 1) + mask;
    }
    return pairs.join(QLatin1Char('&'));
}

QString maskedBody(const std::string &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(body), &error);
    if (error.error != QJsonParseError::NoError)
        return maskedQuery(body);
    // A body without secrets is logged exactly as it came.
    const QJsonValue whole = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    const QJsonValue masked = maskedValue(whole);
    // Serialising again would lose the client's spacing and key order, so that is done only when
    // something was masked.
    if (masked == whole)
        return fromUtf8(body);
    return QString::fromUtf8(masked.isObject() ? QJsonDocument(masked.toObject()).toJson(QJsonDocument::Compact)
                                               : QJsonDocument(masked.toArray()).toJson(QJsonDocument::Compact));
}
}
