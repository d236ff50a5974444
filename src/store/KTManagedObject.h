#pragma once

#include "KTEntityDescription.h"
#include "KTObjectID.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

class KTManagedObjectContext;

// A record of the object store. Attributes are read with _get and written with _set, which
// coerces server values to the attribute's type; relationships are read and written whole.
// A record belongs to one context and is used only on that context's queue.
class KTManagedObject : public std::enable_shared_from_this<KTManagedObject>
{
public:
    static constexpr char className[] = "KTManagedObject";

    virtual ~KTManagedObject();

    const KTEntityDescription &entity() const { return *description; }
    KTManagedObjectContext *managedObjectContext() const { return context; }
    KTObjectID objectID() const { return id; }
    bool isDeleted() const { return deleted; }
    // Fetched as a fault and not read yet: only its id is in memory.
    bool isFault() const { return fault; }

    // Typed access by the entity class's keys: text and dates are absent when unset, whole
    // numbers, flags and fractions read 0.
    template <class Value>
    auto get(const KTAttribute<Value> &attribute) const
    {
        const QVariant value = this->value(attribute);
        if constexpr (std::is_same_v<Value, QString>)
            return value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
        else if constexpr (std::is_same_v<Value, QDateTime>)
            return value.typeId() == QMetaType::QDateTime ? std::optional<QDateTime>(value.toDateTime()) : std::nullopt;
        else
            return value.value<Value>();
    }
    // Coerces the value to the attribute's type as a server value would be.
    template <class Value>
    void set(const KTAttribute<Value> &attribute, const QVariant &value)
    {
        setAt(indexOf(attribute), value);
    }

    // The stored value as it is, invalid when unset.
    QVariant value(const KTAttributeKey &attribute) const;
    // By name, for keys that come as text (server dictionaries, predicates, sort keys).
    QVariant _get(const QString &key) const;
    void _set(const QString &key, const QVariant &value);
    // The null of a server dictionary becomes nothing; anything else is kept.
    static QVariant _processValue(const QVariant &value);
    // A value as a text attribute keeps it: text as the store holds it, a number as its text,
    // nothing for anything else.
    static std::optional<QString> textOf(const QVariant &value);

    std::shared_ptr<KTManagedObject> toOne(const QString &key) const;
    QList<std::shared_ptr<KTManagedObject>> toMany(const QString &key) const;
    // Only the owning side of a relationship is written; the inverse follows.
    void setToOne(const QString &key, const std::shared_ptr<KTManagedObject> &object);
    void setToMany(const QString &key, const QList<std::shared_ptr<KTManagedObject>> &objects);

    virtual QVariantMap toDictionary() const;
    virtual void fromDictionary(const QVariantMap &dictionary);
    // Saves this record's whole context through to the store and waits.
    bool save();

protected:
    KTManagedObject() = default;
    virtual void awakeFromInsert() {}
    virtual void awakeFromFetch() {}
    // Attributes (a bit per index) whose values the class works out only when one of them is
    // first read or written, in resolveDeferred.
    void deferAttributes(quint64 attributes) { deferred = attributes; }
    virtual void resolveDeferred() {}

private:
    friend class KTManagedObjectContext;

    // The attribute's position in this record, or -1 when its entity has no such key.
    int indexOf(const KTAttributeKey &attribute) const;
    void setAt(int index, const QVariant &value);

    QVariant coerce(const KTAttributeDescription &attribute, const QVariant &value) const;
    // Reads the stored values of a record fetched as a fault, then works out the deferred
    // values when the attribute is one of them.
    void resolve(int attribute) const;
    // Works out all deferred values; a fault keeps waiting for its first read.
    void resolveAll() const;
    // The value at an attribute's position, the stored values read first when still a fault.
    const QVariant &valueAt(int index) const;
    const QList<KTObjectID> &links(int relationship) const;
    // The loaded targets of a relationship (by its index), null until read or set.
    QList<KTObjectID> *loaded(int relationship) const;
    // Drops the loaded targets of the relationship of that name, so they are read afresh.
    void forgetLinks(const QString &relationship);

    const KTEntityDescription *description = nullptr;
    KTManagedObjectContext *context = nullptr;
    KTObjectID id;
    bool deleted = false;
    // Fetched for a long list: only the id is known until an attribute is first read or written.
    mutable bool fault = false;
    std::vector<QVariant> values;
    mutable quint64 deferred = 0; // attributes not worked out yet, see deferAttributes
    quint64 changedAttributes = 0; // one bit per attribute index
    quint64 changedLinks = 0;      // one bit per relationship index
    // By relationship index; empty until a relationship is first read or set.
    mutable std::vector<std::optional<QList<KTObjectID>>> loadedLinks;
};

// Class-level operations of an entity class: its entity name and creation in a context.
template <class Self, class Base>
class KTEntity : public Base
{
public:
    static QString entityName()
    {
        static const QString name = QString::fromLatin1(Self::className + 2);
        return name;
    }
    static std::shared_ptr<Self> createInContext(KTManagedObjectContext &context);
    static std::shared_ptr<Self> create();
};
