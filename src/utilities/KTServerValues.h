#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// Reading the values of server dictionaries, which may carry bad data. A reader gives nothing
// for a JSON null and for any value it cannot read as its type, so that both clear a field.
namespace KTServerValues {
// Only a text is a text: numbers and other values are not turned into one.
std::optional<QString> text(const QVariant &value);
// A whole number within int32 from a JSON number or a text of one; out of range is unreadable.
std::optional<qint32> int32(const QVariant &value);
// A finite number within float from a JSON number or a text of one.
std::optional<float> floatNumber(const QVariant &value);
std::optional<QVariantMap> dictionary(const QVariant &value);

// Each take sets `field` only when `key` is present; an unreadable value gives the fallback.
void takeText(const QVariantMap &dictionary, const QString &key, std::optional<QString> &field);
void takeInt32(const QVariantMap &dictionary, const QString &key, qint32 &field);
void takeFloat(const QVariantMap &dictionary, const QString &key, float &field, float fallback = 0);
}
