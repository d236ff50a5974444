#include "KTServerValues.h"

#include <cmath>
#include <limits>

namespace {
std::optional<double> finiteNumber(const QVariant &value)
{
    bool ok = false;
    double number = 0;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double:
        number = value.toDouble(&ok);
        break;
    case QMetaType::QString:
        // Ignores surrounding blanks; accepts "inf" and "nan", which the check below refuses.
        number = value.toString().toDouble(&ok);
        break;
    default:
        return std::nullopt;
    }
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}
}

namespace KTServerValues {
std::optional<QString> text(const QVariant &value)
{
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

std::optional<qint32> int32(const QVariant &value)
{
    const auto number = finiteNumber(value);
    // Clamping would turn a wrong amount into a different plausible one.
    if (!number || std::trunc(*number) != *number || *number < std::numeric_limits<qint32>::min()
        || *number > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return static_cast<qint32>(*number);
}

std::optional<float> floatNumber(const QVariant &value)
{
    const auto number = finiteNumber(value);
    // Converting a double beyond float's range is undefined behaviour.
    if (!number || std::abs(*number) > std::numeric_limits<float>::max())
        return std::nullopt;
    return static_cast<float>(*number);
}

std::optional<QVariantMap> dictionary(const QVariant &value)
{
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return value.toMap();
}

void takeText(const QVariantMap &dictionary, const QString &key, std::optional<QString> &field)
{
    const auto found = dictionary.constFind(key);
    if (found != dictionary.constEnd())
        field = text(*found);
}

void takeInt32(const QVariantMap &dictionary, const QString &key, qint32 &field)
{
    const auto found = dictionary.constFind(key);
    if (found != dictionary.constEnd())
        field = int32(*found).value_or(0);
}

void takeFloat(const QVariantMap &dictionary, const QString &key, float &field, float fallback)
{
    const auto found = dictionary.constFind(key);
    if (found != dictionary.constEnd())
        field = floatNumber(*found).value_or(fallback);
}
}
