#pragma once

#include <QDateTime>
#include <QString>

#include <atomic>
#include <type_traits>

enum class KTAttributeType { String, Int16, Boolean, Date, Float };

// An attribute of an entity as code names it: its name, its type and, once the model is built,
// its position among the entity's values, so a read is an index rather than a name search.
// Keys are static members of the entity classes; the model is built from them.
class KTAttributeKey
{
public:
    constexpr KTAttributeKey(const char *name, KTAttributeType type, bool indexed)
        : label(name), valueType(type), isIndexed(indexed)
    {
    }
    KTAttributeKey(const KTAttributeKey &) = delete;
    KTAttributeKey &operator=(const KTAttributeKey &) = delete;

    QString name() const { return QString::fromLatin1(label); }
    KTAttributeType type() const { return valueType; }
    bool indexed() const { return isIndexed; }
    // The position in every entity that has the attribute (parents' attributes come first, so a
    // child keeps it); -1 before the model is built.
    int index() const { return position.load(std::memory_order_acquire); }

private:
    friend class KTManagedObjectModel;

    const char *label;
    KTAttributeType valueType;
    bool isIndexed;
    mutable std::atomic<int> position{-1};
};

template <class Value>
constexpr KTAttributeType attributeTypeOf()
{
    if constexpr (std::is_same_v<Value, QString>)
        return KTAttributeType::String;
    else if constexpr (std::is_same_v<Value, int>)
        return KTAttributeType::Int16;
    else if constexpr (std::is_same_v<Value, bool>)
        return KTAttributeType::Boolean;
    else if constexpr (std::is_same_v<Value, QDateTime>)
        return KTAttributeType::Date;
    else {
        static_assert(std::is_same_v<Value, float>, "attributes hold text, whole numbers, flags, dates or fractions");
        return KTAttributeType::Float;
    }
}

// Given to a key whose attribute the store keeps an index on (look-ups and unique records).
inline constexpr bool kIndexedAttribute = true;

// The key with the C++ type its reads give: text and dates may be absent, numbers and flags read 0.
template <class Value>
class KTAttribute : public KTAttributeKey
{
public:
    using ValueType = Value;
    explicit constexpr KTAttribute(const char *name, bool isIndexed = false)
        : KTAttributeKey(name, attributeTypeOf<Value>(), isIndexed)
    {
    }
};
