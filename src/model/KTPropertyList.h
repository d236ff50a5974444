#pragma once

#include <QString>
#include <QVariant>

// Property lists (XML or binary) as Qt values: dictionaries become QVariantMap, arrays
// QVariantList, strings QString, integers qint64, reals double, dates UTC QDateTime, data
// QByteArray, booleans bool.
namespace KTPropertyList {
// The root value of the file; an invalid QVariant when it cannot be read or parsed.
QVariant readFile(const QString &path);
QVariant fromData(const QByteArray &data);
}
