#include "KTServerValues.h"

#include <cmath>
#include <limits>

namespace {
// JSON booleans arrive as Bool and are not numbers here.
bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

std::optional<double> finiteNumber(const QVariant &value)
{
    bool ok = false;
    double number = 0;
    if (isNumber(value))
        number = value.toDouble(&ok);
    else if (value.typeId() == QMetaType::QString)
        // QString reads the C notation only: no group separators, no decimal comma. It ignores
        // surrounding blanks and accepts "inf" and "nan", which the check below refuses.
        number = value.toString().toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

template <typename Whole>
std::optional<Whole> wholeNumber(const QVariant &value)
{
    const auto number = finiteNumber(value);
    if (!number || std::trunc(*number) != *number || *number < std::numeric_limits<Whole>::min()
        || *number > std::numeric_limits<Whole>::max())
        return std::nullopt;
    return static_cast<Whole>(*number);
}

const QVariant *found(const QVariantMap &dictionary, const QString &key)
{
    const auto at = dictionary.constFind(key);
    return at == dictionary.constEnd() ? nullptr : &*at;
}
}

namespace KTServerValues {
std::optional<QString> text(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    // A catalogue uuid or a code may come as a number; its text keeps every digit the
    // parser kept. QVariant writes numbers in the C notation, shortest form.
    if (!isNumber(value) || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return value.toString();
}

std::optional<qint16> int16(const QVariant &value)
{
    return wholeNumber<qint16>(value);
}

std::optional<qint32> int32(const QVariant &value)
{
    return wholeNumber<qint32>(value);
}

std::optional<float> floatNumber(const QVariant &value)
{
    const auto number = finiteNumber(value);
    // Converting a double beyond float's range is undefined behaviour.
    if (!number || std::abs(*number) > std::numeric_limits<float>::max())
        return std::nullopt;
    return static_cast<float>(*number);
}

std::optional<bool> boolean(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    const auto number = finiteNumber(value);
    return number ? std::optional<bool>(*number != 0) : std::nullopt;
}

std::optional<QVariantMap> dictionary(const QVariant &value)
{
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return value.toMap();
}

void takeText(const QVariantMap &dictionary, const QString &key, std::optional<QString> &field)
{
    if (const QVariant *value = found(dictionary, key))
        field = text(*value);
}

void takeInt32(const QVariantMap &dictionary, const QString &key, qint32 &field)
{
    if (const QVariant *value = found(dictionary, key))
        field = int32(*value).value_or(0);
}

void takeFloat(const QVariantMap &dictionary, const QString &key, float &field, float fallback)
{
    if (const QVariant *value = found(dictionary, key))
        field = floatNumber(*value).value_or(fallback);
}

void takeReadableText(const QVariantMap &dictionary, const QString &key, std::optional<QString> &field)
{
    // A missing key reads as an invalid value, which is unreadable too.
    if (auto readable = text(dictionary.value(key)))
        field = std::move(readable);
}
}
