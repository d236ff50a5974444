/*
 * Holds one record's attribute values and relationship links and reports changes to its context.
 * Attribute writes go through _set, which converts the value to the type the entity description
 * declares. Links are loaded through the context on first use and cached by relationship name;
 * setToMany replaces them and clears the cached inverse side of the records involved. Without a
 * context, attributes can still be read and set, but relationships read as empty and cannot be
 * set.
 */
#include "KTManagedObject.h"

#include "core/KTGeneralUtilities.h"
#include "platform/KTLogging.h"
#include "store/KTManagedObjectContext.h"
#include "store/KTStoreText.h"
#include "store/KTStoreValues.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace {
using KTStoreValues::isNil;
using KTStoreValues::isNumber;


// Server numbers arrive as numbers or as text in the device's decimal style.
std::optional<double> numberFrom(const QVariant &value)
{
    if (isNumber(value))
        return value.toDouble();
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    bool ok = false;
    // With a German locale "1,5" parses here, while "1.5" is refused because the point groups
    // digits there; the C locale below then reads it as 1.5.
    const double parsed = QLocale().toDouble(value.toString(), &ok);
    if (ok)
        return parsed;
    // Servers write numbers the C way whatever the device's language is.
    const double plain = QLocale::c().toDouble(value.toString(), &ok);
    return ok ? std::optional<double>(plain) : std::nullopt;
}
}

KTManagedObject::~KTManagedObject() = default;

QVariant KTManagedObject::_get(const QString &key) const
{
    // The description maps a name to its slot in values. An unknown name gives an invalid
    // QVariant, which _get_bool and _get_int turn into false and 0.
    const int index = description->attributeIndex(key);
    return index < 0 ? QVariant() : values[size_t(index)];
}

bool KTManagedObject::_get_bool(const QString &key) const
{
    return _get(key).toBool();
}

int KTManagedObject::_get_int(const QString &key) const
{
    return _get(key).toInt();
}

std::optional<QString> KTManagedObject::_get_string(const QString &key) const
{
    const QVariant value = _get(key);
    return isNil(value) ? std::nullopt : std::optional<QString>(value.toString());
}

std::optional<QDateTime> KTManagedObject::_get_date(const QString &key) const
{
    const QVariant value = _get(key);
    // No text is parsed here: coerce has already turned whatever was set into a QDateTime or
    // nothing.
    return value.typeId() == QMetaType::QDateTime ? std::optional<QDateTime>(value.toDateTime()) : std::nullopt;
}

float KTManagedObject::_get_float(const QString &key) const
{
    return _get(key).toFloat();
}

QVariant KTManagedObject::_processValue(const QVariant &value)
{
    return isNil(value) ? QVariant() : value;
}

std::optional<QString> KTManagedObject::textOf(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString)
        return KTStoreText::normalized(value.toString());
    // A number where text belongs is taken as its text; lists and dictionaries are not text.
    if (isNumber(value))
        return value.toString();
    return std::nullopt;
}

// Returns the value in the attribute's own type, or an invalid QVariant when it does not fit. _set
// stores that result too, so unusable input clears the attribute instead of keeping the old value.
QVariant KTManagedObject::coerce(const KTAttributeDescription &attribute, const QVariant &raw) const
{
    const QVariant value = _processValue(raw);
    if (isNil(value))
        return {};
    switch (attribute.type) {
    case KTAttributeType::Date: {
        // Dates are held in UTC, so a local time is converted and an invalid one becomes nil.
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime().isValid() ? QVariant(value.toDateTime().toUTC()) : QVariant();
        // The text of a date may also come wrapped in a dictionary, under "data".
        QVariant text = value;
        if (value.typeId() == QMetaType::QVariantMap)
            text = value.toMap().value(QStringLiteral("data"));
        if (text.typeId() != QMetaType::QString)
            return {};
        const auto date = KTGeneralUtilities::stringToDate(text.toString());
        return date ? QVariant(*date) : QVariant();
    }
    case KTAttributeType::String: {
        const auto text = textOf(value);
        return text ? QVariant(*text) : QVariant();
    }
    case KTAttributeType::Int16: {
        const auto number = numberFrom(value);
        // The range is tested before truncation: 32767.9 passes and becomes 32767, while -32768.5
        // is refused. NaN and infinity must be stopped here, since converting them to int is
        // undefined.
        if (!number || !std::isfinite(*number) || *number < -32768.0 || *number >= 32768.0)
            return {};
        return int(std::trunc(*number));
    }
    case KTAttributeType::Boolean: {
        const auto number = numberFrom(value);
        // Any number but 0 is true, so 0.5 and the text "1" both give true.
        return number && !std::isnan(*number) ? QVariant(*number != 0) : QVariant();
    }
    case KTAttributeType::Float: {
        const auto number = numberFrom(value);
        if (!number || !std::isfinite(*number) || std::abs(*number) > std::numeric_limits<float>::max())
            return {};
        return float(*number);
    }
    }
    return {};
}

void KTManagedObject::_set(const QString &key, const QVariant &value)
{
    const int index = description->attributeIndex(key);
    if (index < 0) {
        // A to-one relationship is set with the record it points at; anything else is ignored.
        const auto *relationship = description->relationship(key);
        // Nil unlinks and a record pointer links; a value that is neither leaves the link as it
        // is.
        if (relationship && relationship->kind == KTRelationshipKind::ToOne) {
            if (isNil(value))
                setToOne(key, nullptr);
            else if (value.canConvert<std::shared_ptr<KTManagedObject>>())
                setToOne(key, value.value<std::shared_ptr<KTManagedObject>>());
        }
        return;
    }
    QVariant coerced = coerce(description->attributes[size_t(index)], value);
    QVariant &current = values[size_t(index)];
    // Nil over nil, or an equal value, stops here, so the context hears of real changes only. The
    // comparison uses the coerced value: the text "5" set over a stored 5 is no change.
    if (isNil(coerced) && isNil(current))
        return;
    if (!isNil(coerced) && !isNil(current) && coerced == current)
        return;
    const QVariant previous = std::exchange(current, std::move(coerced));
    if (context)
        context->noteAttributeChange(*this, index, previous);
}

void KTManagedObject::_set_bool(const QString &key, bool value)
{
    _set(key, value);
}

void KTManagedObject::_set_int(const QString &key, int value)
{
    _set(key, value);
}

const QList<KTObjectID> &KTManagedObject::links(const KTRelationshipDescription &relationship) const
{
    // An empty result is cached too, so the context is not asked again until the entry is removed.
    // The returned reference points into loadedLinks and must not be held across a change to it.
    auto found = loadedLinks.find(relationship.name);
    if (found == loadedLinks.end())
        found = loadedLinks.insert(relationship.name, context ? context->loadLinks(id, relationship) : QList<KTObjectID>());
    return found.value();
}

QList<std::shared_ptr<KTManagedObject>> KTManagedObject::toMany(const QString &key) const
{
    const auto *relationship = description->relationship(key);
    QList<std::shared_ptr<KTManagedObject>> objects;
    if (!relationship || !context)
        return objects;
    for (const auto &target : links(*relationship)) {
        // A target the context cannot supply is left out, so the result can be shorter than the
        // list of links.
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

void KTManagedObject::setToMany(const QString &key, const QList<std::shared_ptr<KTManagedObject>> &objects)
{
    const auto *relationship = description->relationship(key);
    // Links are written from the owning side only; the other side follows by dropping its cache
    // and loading again.
    if (!relationship || !relationship->owning || !context) {
        qCWarning(lcData).noquote() << "cannot set" << key << "of" << description->name;
        return;
    }
    QList<KTObjectID> targets;
    for (const auto &object : objects) {
        // Only live records of this context and of the right entity can be linked.
        if (object && object->context == context && !object->deleted && !targets.contains(object->id)
            && KTManagedObjectModel::catalogue().entity(relationship->destination)->kinds.contains(object->entity().name))
            targets.append(object->id);
    }
    // If the inverse is to-one, a target can have a single owner, so other records that hold it
    // have to give it up.
    const auto *inverse = KTManagedObjectModel::catalogue().entity(relationship->destination)->relationship(relationship->inverse);
    if (inverse && inverse->kind == KTRelationshipKind::ToOne)
        context->detachFromOtherOwners(*this, *relationship, targets);
    const auto inverseKey = relationship->inverse;
    // Old and new targets forget their cached inverse, or they would go on showing the former
    // owner. This must come before loadedLinks is overwritten, because links() still returns the
    // old list here. An old target that is not registered has no cache to clear.
    for (const auto &old : links(*relationship)) {
        if (auto object = context->registered.value(old))
            object->loadedLinks.remove(inverseKey);
    }
    for (const auto &object : objects) {
        if (object)
            object->loadedLinks.remove(inverseKey);
    }
    loadedLinks.insert(key, targets);
    changedLinks.insert(key);
    context->noteLinkChange(*this);
}

void KTManagedObject::setToOne(const QString &key, const std::shared_ptr<KTManagedObject> &object)
{
    // A null object becomes an empty list, which removes the link.
    setToMany(key, object ? QList<std::shared_ptr<KTManagedObject>>{object} : QList<std::shared_ptr<KTManagedObject>>{});
}

QVariantMap KTManagedObject::toDictionary() const
{
    return {{QStringLiteral("__type__"), description->name}};
}

void KTManagedObject::fromDictionary(const QVariantMap &)
{
}

bool KTManagedObject::save()
{
    // Saves the whole context, not just this record; without a context the answer is false.
    return context && context->save();
}
