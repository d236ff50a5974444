/*
 * Gives a record lazily loaded access to its attributes and relationships and reports changes to
 * its context. Reads go through valueAt, which calls resolve so that a fault is filled and
 * deferred values are worked out first; writes go through setAt, which resolves, coerces, then
 * compares. Relationships are lists of ids in loadedLinks, read through links on first use and
 * turned into records by the context. setToMany writes the owning side and adjusts the inverse of
 * targets that are in memory.
 */
#include "KTManagedObject.h"

#include "utilities/KTGeneralUtilities.h"
#include "utilities/KTServerValues.h"
#include "platform/KTLogging.h"
#include "KTManagedObjectContext.h"
#include "KTStoreText.h"
#include "KTStoreValues.h"

namespace {
using KTStoreValues::isNil;

template <typename T>
QVariant held(const std::optional<T> &value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}
}

KTManagedObject::~KTManagedObject() = default;

void KTManagedObject::resolve(int attribute) const
{
    if (attribute < 0)
        return;
    // The stored values come in before the deferred bit is tested, because fulfill runs
    // awakeFromFetch, where a class can call deferAttributes.
    if (fault && context)
        context->fulfill(const_cast<KTManagedObject &>(*this));
    // With deferred at binary 100, attribute 2 shifts down to 1 and passes; attribute 1 shifts to
    // binary 10, whose lowest bit is 0, and does not.
    if (deferred >> attribute & 1)
        resolveAll();
}

void KTManagedObject::resolveAll() const
{
    if (!deferred || fault)
        return;
    // Cleared before the call: resolveDeferred may read or write the same attributes, and with
    // their bits still set resolve would come back here without end.
    deferred = 0;
    // Records are never made const; a read that needs the deferred values completes them.
    const_cast<KTManagedObject *>(this)->resolveDeferred();
}

int KTManagedObject::indexOf(const KTAttributeKey &attribute) const
{
    const int index = attribute.index();
    // Keys of two entities can have the same position, so the key's address is compared too. Where
    // asserts are off, a foreign key gives -1, which reads as unset and writes nothing.
    const bool ours = index >= 0 && size_t(index) < description->attributes.size()
                      && description->attributes[size_t(index)].key == &attribute;
    Q_ASSERT_X(ours, "KTManagedObject", "a key of another entity");
    return ours ? index : -1;
}

// The reference points into values or at the shared empty value, so it must not be kept across a
// write or a reload of the record.
const QVariant &KTManagedObject::valueAt(int index) const
{
    static const QVariant none;
    resolve(index);
    // A fault whose context is gone has nothing to read its values from.
    return index < 0 || size_t(index) >= values.size() ? none : values[size_t(index)];
}

QVariant KTManagedObject::value(const KTAttributeKey &attribute) const
{
    const QVariant &stored = valueAt(indexOf(attribute));
    return isNil(stored) ? QVariant() : stored;
}

QVariant KTManagedObject::_get(const QString &key) const
{
    return valueAt(description->attributeIndex(key));
}

QVariant KTManagedObject::_processValue(const QVariant &value)
{
    return isNil(value) ? QVariant() : value;
}

std::optional<QString> KTManagedObject::textOf(const QVariant &value)
{
    const auto text = KTServerValues::text(value);
    return text ? std::optional<QString>(KTStoreText::normalized(*text)) : std::nullopt;
}

// Anything that does not convert comes back invalid, and setAt then unsets the attribute instead
// of keeping its old value.
QVariant KTManagedObject::coerce(const KTAttributeDescription &attribute, const QVariant &raw) const
{
    const QVariant value = _processValue(raw);
    if (isNil(value))
        return {};
    switch (attribute.type) {
    case KTAttributeType::Date: {
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime().isValid() ? QVariant(value.toDateTime().toUTC()) : QVariant();
        QVariant text = value;
        // A date can come wrapped in a map with its text under "data"; a map without that entry
        // gives no text and so no date.
        if (value.typeId() == QMetaType::QVariantMap)
            text = value.toMap().value(QStringLiteral("data"));
        if (text.typeId() != QMetaType::QString)
            return {};
        const auto date = KTGeneralUtilities::stringToDate(text.toString());
        return date ? QVariant(*date) : QVariant();
    }
    case KTAttributeType::String:
        return held(textOf(value));
    case KTAttributeType::Int16: {
        // Held as int, the type every reader of a whole-number attribute expects.
        const auto number = KTServerValues::int16(value);
        return number ? QVariant(int(*number)) : QVariant();
    }
    case KTAttributeType::Boolean:
        return held(KTServerValues::boolean(value));
    case KTAttributeType::Float:
        return held(KTServerValues::floatNumber(value));
    }
    return {};
}

void KTManagedObject::_set(const QString &key, const QVariant &value)
{
    const int index = description->attributeIndex(key);
    if (index >= 0) {
        setAt(index, value);
        return;
    }
    // A to-one relationship is set with the record it points at; anything else is ignored.
    const auto *relationship = description->relationship(key);
    if (!relationship || relationship->kind != KTRelationshipKind::ToOne)
        return;
    if (isNil(value))
        setToOne(key, nullptr);
    else if (value.canConvert<std::shared_ptr<KTManagedObject>>())
        setToOne(key, value.value<std::shared_ptr<KTManagedObject>>());
}

void KTManagedObject::setAt(int index, const QVariant &value)
{
    if (index < 0)
        return;
    // A fault has to be filled before the write. Filled afterwards, the stored values would
    // replace the new one.
    resolve(index);
    if (size_t(index) >= values.size())
        return;
    QVariant coerced = coerce(description->attributes[size_t(index)], value);
    QVariant &current = values[size_t(index)];
    // Writing what is already held records no change, so it does not bring the record into the
    // next save. The test is on the coerced value, not on the raw one.
    if (isNil(coerced) && isNil(current))
        return;
    if (!isNil(coerced) && !isNil(current) && coerced == current)
        return;
    const QVariant previous = std::exchange(current, std::move(coerced));
    if (context)
        context->noteAttributeChange(*this, index, previous);
}

QList<KTObjectID> *KTManagedObject::loaded(int relationship) const
{
    if (size_t(relationship) >= loadedLinks.size() || !loadedLinks[size_t(relationship)])
        return nullptr;
    return &*loadedLinks[size_t(relationship)];
}

const QList<KTObjectID> &KTManagedObject::links(int relationship) const
{
    if (const auto *known = loaded(relationship))
        return *known;
    // An empty result is kept as well, so a relationship without targets does not ask the store
    // again until its list is forgotten or cleared.
    QList<KTObjectID> ids = context ? context->loadLinks(id, description->relationships[size_t(relationship)]) : QList<KTObjectID>();
    loadedLinks.resize(description->relationships.size());
    return loadedLinks[size_t(relationship)].emplace(std::move(ids));
}

void KTManagedObject::forgetLinks(const QString &relationship)
{
    const int index = description->relationshipIndex(relationship);
    if (index >= 0 && size_t(index) < loadedLinks.size())
        loadedLinks[size_t(index)].reset();
}

QList<std::shared_ptr<KTManagedObject>> KTManagedObject::toMany(const QString &key) const
{
    const int relationship = description->relationshipIndex(key);
    QList<std::shared_ptr<KTManagedObject>> objects;
    if (relationship < 0 || !context)
        return objects;
    for (const auto &target : links(relationship)) {
        // objectWithID gives null for a record deleted in this context, so such a target drops out
        // here although its id may still be in the list.
        if (auto object = context->objectWithID(target))
            objects.append(object);
    }
    return objects;
}

std::shared_ptr<KTManagedObject> KTManagedObject::toOne(const QString &key) const
{
    const auto objects = toMany(key);
    return objects.isEmpty() ? nullptr : objects.first();
}

// Replaces the whole list. The old list is still needed while the inverses are adjusted, so it is
// overwritten last. The relationship counts as changed even when the targets are the same as
// before.
void KTManagedObject::setToMany(const QString &key, const QList<std::shared_ptr<KTManagedObject>> &objects)
{
    const int index = description->relationshipIndex(key);
    const auto *relationship = index < 0 ? nullptr : &description->relationships[size_t(index)];
    if (!relationship || !relationship->owning || !context) {
        qCWarning(lcData).noquote() << "cannot set" << key << "of" << description->name;
        return;
    }
    const auto *destination = KTManagedObjectModel::catalogue().entity(relationship->destination);
    QList<KTObjectID> targets;
    QList<KTManagedObject *> linked;
    targets.reserve(objects.size());
    linked.reserve(objects.size());
    for (const auto &object : objects) {
        // Only live records of this context and of the right entity can be linked.
        if (object && object->context == context && !object->deleted && !targets.contains(object->id)
            && destination->kinds.contains(object->entity().name)) {
            targets.append(object->id);
            linked.append(object.get());
        }
    }
    const auto *inverse = destination->relationship(relationship->inverse);
    const bool toOneInverse = inverse && inverse->kind == KTRelationshipKind::ToOne;
    // Has to run before setInverse, since the previous owner is found through the target's to-one
    // inverse, which setInverse overwrites.
    if (toOneInverse)
        context->detachFromOtherOwners(*this, *relationship, linked);
    // A to-one inverse is known at once: the old targets have no owner left, the new ones this
    // record. A to-many inverse is read afresh when next asked.
    const auto setInverse = [&](KTManagedObject &target, const QList<KTObjectID> &owners) {
        // The position is looked up in the target's own entity, which may be a descendant of the
        // destination.
        const int slot = target.entity().relationshipIndex(relationship->inverse);
        target.loadedLinks.resize(target.entity().relationships.size());
        target.loadedLinks[size_t(slot)] = owners;
    };
    // Old targets are handled before new ones, so one in both lists ends up right: from a, b to b,
    // c, this loop clears a and b, and the next gives b and c this record as owner.
    for (const auto &old : links(index)) {
        // A target not in memory needs nothing: when its inverse is read later, loadLinks takes
        // this unsaved change into account.
        const auto object = context->record(old);
        if (object && toOneInverse)
            setInverse(*object, {});
        else if (object)
            object->forgetLinks(relationship->inverse);
    }
    for (auto *object : std::as_const(linked)) {
        if (toOneInverse)
            setInverse(*object, {id});
        else
            object->forgetLinks(relationship->inverse);
    }
    loadedLinks.resize(description->relationships.size());
    loadedLinks[size_t(index)] = std::move(targets);
    // The context's save dereferences the list behind each set bit, so a bit may be set only while
    // its list is loaded.
    changedLinks |= quint64(1) << index;
    context->noteLinkChange(*this);
}

void KTManagedObject::setToOne(const QString &key, const std::shared_ptr<KTManagedObject> &object)
{
    setToMany(key, object ? QList<std::shared_ptr<KTManagedObject>>{object} : QList<std::shared_ptr<KTManagedObject>>{});
}

QVariantMap KTManagedObject::toDictionary() const
{
    return {{QStringLiteral("__type__"), description->name}};
}

void KTManagedObject::fromDictionary(const QVariantMap &)
{
}

// A record that has lost its context has nowhere to save to and reports false.
bool KTManagedObject::save()
{
    return context && context->save();
}
