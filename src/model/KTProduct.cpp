/*
 * Gives typed access to a product's variants and tags and converts the product to and from
 * dictionary form. An import sets the texts first, then obtains the linked records in the
 * product's own context and replaces each list as a whole. As a line item, the product is
 * represented by its first variant, which supplies both price and uuid.
 */
#include "KTProduct.h"

#include "KTProductVariant.h"
#include "KTTag.h"
#include "utilities/KTGeneralUtilities.h"

QList<std::shared_ptr<KTProductVariant>> KTProduct::variants() const
{
    QList<std::shared_ptr<KTProductVariant>> variants;
    for (const auto &object : toMany(QStringLiteral("variants")))
        variants.append(std::static_pointer_cast<KTProductVariant>(object));
    return variants;
}

QList<std::shared_ptr<KTTag>> KTProduct::tags() const
{
    QList<std::shared_ptr<KTTag>> tags;
    for (const auto &object : toMany(QStringLiteral("tags")))
        tags.append(std::static_pointer_cast<KTTag>(object));
    return tags;
}

float KTProduct::lineitem_price() const
{
    const auto all = variants();
    // Variants hold hundredths: a price of 1250 gives 12.5.
    return all.isEmpty() ? 0.0f : float(all.first()->price()) / 100.0f;
}

std::optional<QString> KTProduct::lineitem_uuid() const
{
    const auto all = variants();
    return all.isEmpty() ? std::nullopt : all.first()->uuid();
}

QVariantMap KTProduct::toDictionary() const
{
    QVariantMap dictionary = KTApiObject::toDictionary();
    dictionary.insert(QStringLiteral("name"), KTGeneralUtilities::formatValue(name()));
    dictionary.insert(QStringLiteral("description"), KTGeneralUtilities::formatValue(desc()));
    QVariantList variantDictionaries;
    for (const auto &variant : variants())
        variantDictionaries.append(variant->toDictionary());
    // Inserted even when empty, so a product without variants exports an empty list.
    dictionary.insert(QStringLiteral("variants"), variantDictionaries);
    return dictionary;
}

void KTProduct::fromDictionary(const QVariantMap &dictionary)
{
    KTApiObject::fromDictionary(dictionary);
    if (dictionary.contains(QStringLiteral("name")))
        set(Attribute::name, dictionary.value(QStringLiteral("name")));
    if (dictionary.contains(QStringLiteral("description")))
        set(Attribute::desc, dictionary.value(QStringLiteral("description")));
    // The record must already belong to a context, since the variants and tags are obtained in
    // that same one.
    auto &context = *managedObjectContext();
    // A list that is not a list, or entries that are not dictionaries or names, are skipped.
    if (dictionary.contains(QStringLiteral("variants"))) {
        QList<std::shared_ptr<KTManagedObject>> variants;
        for (const QVariant &entry : dictionary.value(QStringLiteral("variants")).toList()) {
            if (entry.typeId() == QMetaType::QVariantMap)
                variants.append(KTProductVariant::importFromDictionary(entry.toMap(), context));
        }
        // The new list replaces the old one: an empty list unlinks all variants, while a missing
        // key leaves them alone.
        setToMany(QStringLiteral("variants"), variants);
    }
    if (dictionary.contains(QStringLiteral("tags"))) {
        QList<std::shared_ptr<KTManagedObject>> tags;
        for (const QVariant &entry : dictionary.value(QStringLiteral("tags")).toList()) {
            // The second argument to byName is the same for all tags; entries that are not text
            // never reach it.
            if (entry.typeId() == QMetaType::QString)
                tags.append(KTTag::byName(entry.toString(), true, context));
        }
        setToMany(QStringLiteral("tags"), tags);
    }
}

QVariantMap KTProduct::indexFields() const
{
    QVariantMap fields = KTApiObject::indexFields();
    // A missing text gets no field at all, rather than an empty one.
    if (const auto title = name())
        fields.insert(QStringLiteral("t"), *title);
    if (const auto text = desc())
        fields.insert(QStringLiteral("v"), *text);
    return fields;
}
