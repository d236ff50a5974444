#pragma once

#include <QVariant>

// How the store reads values handed to it: what counts as nothing and what counts as a number.
namespace KTStoreValues {
// A server's JSON null arrives as a null variant; an absent value as an invalid one.
inline bool isNil(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

inline bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}
}
