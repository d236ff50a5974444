#pragma once

#include "store/KTManagedObjectContext.h"

// A record the server knows: its uuid and the server's creation and change dates, import
// from a server dictionary, look-up by uuid, and what it gives the search index.
class KTApiObject : public KTManagedObject
{
public:
    static constexpr char className[] = "KTApiObject";
    enum class IndexFieldType { Tokenized, Untokenized };

    struct Attribute {
        static inline constinit KTAttribute<QString> uuid{"uuid", kIndexedAttribute};
        static inline constinit KTAttribute<QDateTime> created{"created"};
        static inline constinit KTAttribute<QDateTime> updated{"updated"};
    };

    std::optional<QString> uuid() const { return get(Attribute::uuid); }
    std::optional<QDateTime> created() const { return get(Attribute::created); }
    std::optional<QDateTime> updated() const { return get(Attribute::updated); }

    // Equal when both have the same uuid; a record without one equals nothing.
    bool isEqualToObject(const KTApiObject *other) const;

    QVariantMap toDictionary() const override;
    void fromDictionary(const QVariantMap &dictionary) override;

    // What the search index takes from a record; only classes that are indexable enter it.
    virtual bool isIndexable() const { return false; }
    virtual QString indexObjectType() const { return QStringLiteral("0"); }
    QString indexIdentifier() const { return uuid().value_or(QString()); }
    virtual QVariantMap indexFields() const;
    static IndexFieldType indexTypeOfField(const QString &field);
    // "yyyyMMddHHmmss" in UTC, so that text order is time order.
    static QString indexTimestamp(const QDateTime &date);
};

// Class-level operations of a server record class: import and look-up by uuid.
template <class Self, class Base>
class KTApiEntity : public KTEntity<Self, Base>
{
public:
    static std::shared_ptr<Self> byUuid(const std::optional<QString> &uuid, bool autoCreate, KTManagedObjectContext &context)
    {
        const QString entity = KTEntity<Self, Base>::entityName();
        auto found = uuid ? std::static_pointer_cast<Self>(context.fetchFirst(entity, QStringLiteral("uuid"), *uuid)) : nullptr;
        if (found || !autoCreate)
            return found;
        auto created = KTEntity<Self, Base>::createInContext(context);
        if (uuid)
            created->set(KTApiObject::Attribute::uuid, *uuid);
        return created;
    }
    static std::shared_ptr<Self> byUuid(const std::optional<QString> &uuid, bool autoCreate = false)
    {
        return byUuid(uuid, autoCreate, KTDefaultContext());
    }
    // By uuid when the dictionary has one (created when new), otherwise a new record; not saved.
    static std::shared_ptr<Self> importFromDictionary(const QVariantMap &dictionary, KTManagedObjectContext &context)
    {
        // The uuid is looked up as the record will store it (a number as its text).
        const auto uuid = KTManagedObject::textOf(dictionary.value(QStringLiteral("uuid")));
        auto record = uuid ? byUuid(uuid, true, context) : KTEntity<Self, Base>::createInContext(context);
        record->fromDictionary(dictionary);
        return record;
    }
    static std::shared_ptr<Self> importFromDictionary(const QVariantMap &dictionary)
    {
        return importFromDictionary(dictionary, KTDefaultContext());
    }
};
