/*
 * Carries a server record between its stored attributes, the server's dictionary form and the
 * search index. Both dictionary directions run the KTManagedObject step first and then handle the
 * uuid, and on import the dates, themselves.
 */
#include "KTApiObject.h"

#include "utilities/KTGeneralUtilities.h"

bool KTApiObject::isEqualToObject(const KTApiObject *other) const
{
    const auto mine = uuid();
    // Testing `mine` matters because two empty optionals compare equal, which would make records
    // without a uuid match.
    return other && mine && mine == other->uuid();
}

QVariantMap KTApiObject::toDictionary() const
{
    QVariantMap dictionary = KTManagedObject::toDictionary();
    if (const auto id = uuid())
        dictionary.insert(QStringLiteral("uuid"), *id);
    return dictionary;
}

void KTApiObject::fromDictionary(const QVariantMap &dictionary)
{
    KTManagedObject::fromDictionary(dictionary);
    if (dictionary.contains(QStringLiteral("uuid")))
        set(Attribute::uuid, _processValue(dictionary.value(QStringLiteral("uuid"))));
    // Server dates travel as {"__type__": "date", "data": text}; any other form clears them.
    for (const auto *attribute : {&Attribute::created, &Attribute::updated}) {
        const QString key = attribute->name();
        if (!dictionary.contains(key))
            continue;
        // A value that is plain text gives an empty map here, so its date is cleared.
        const QVariantMap typed = dictionary.value(key).toMap();
        const bool isDate = typed.value(QStringLiteral("__type__")).toString() == QLatin1String("date");
        set(*attribute, isDate ? typed.value(QStringLiteral("data")) : QVariant());
    }
}

QString KTApiObject::indexTimestamp(const QDateTime &date)
{
    // For example, 14:07:09 on 5 March 2024 at UTC+2 becomes "20240305120709".
    return date.toUTC().toString(QStringLiteral("yyyyMMddHHmmss"));
}

QVariantMap KTApiObject::indexFields() const
{
    // The creation date stands in until there is a change date.
    const auto stamp = updated() ? updated() : created();
    if (!stamp)
        return {};
    return {{QStringLiteral("s"), indexTimestamp(*stamp)}};
}

KTApiObject::IndexFieldType KTApiObject::indexTypeOfField(const QString &field)
{
    return field == QLatin1String("s") ? IndexFieldType::Untokenized : IndexFieldType::Tokenized;
}
