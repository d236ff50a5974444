#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// The one reader of values in server dictionaries, which may carry bad data. A reader gives
// nothing for a JSON null and for any value it cannot read as its type: an unreadable value
// counts as a null. Numbers written as text are read in C notation whatever the device's
// language, since the service writes them that way.
namespace KTServerValues {
// A text as it is, or a JSON number as its shortest C text; booleans and containers are not text.
std::optional<QString> text(const QVariant &value);
// A finite whole number within the type from a JSON number or a text of one. A fraction or an
// out-of-range value is unreadable: truncating or clamping it would give another plausible value.
std::optional<qint16> int16(const QVariant &value);
std::optional<qint32> int32(const QVariant &value);
// A finite number within float from a JSON number or a text of one.
std::optional<float> floatNumber(const QVariant &value);
// A JSON boolean, or a finite number (or a text of one) where zero is false.
std::optional<bool> boolean(const QVariant &value);
std::optional<QVariantMap> dictionary(const QVariant &value);

// Fields of the records held in memory. A missing key leaves the field alone in every take.
// take...: a null or unreadable value clears the field (numbers to the fallback).
void takeText(const QVariantMap &dictionary, const QString &key, std::optional<QString> &field);
void takeInt32(const QVariantMap &dictionary, const QString &key, qint32 &field);
void takeFloat(const QVariantMap &dictionary, const QString &key, float &field, float fallback = 0);
// takeReadable...: a null or unreadable value leaves the field alone, like a missing key.
void takeReadableText(const QVariantMap &dictionary, const QString &key, std::optional<QString> &field);
}
