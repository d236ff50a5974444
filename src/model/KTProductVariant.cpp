/*
 * Finds the product a variant belongs to and converts the variant to and from dictionary form,
 * with keys that equal the attribute names, so one loop can import them.
 */
#include "KTProductVariant.h"

#include "KTProduct.h"
#include "utilities/KTGeneralUtilities.h"

std::shared_ptr<KTProduct> KTProductVariant::product() const
{
    return std::dynamic_pointer_cast<KTProduct>(toOne(QStringLiteral("product")));
}

QVariantMap KTProductVariant::toDictionary() const
{
    QVariantMap dictionary = KTApiObject::toDictionary();
    dictionary.insert(QStringLiteral("name"), KTGeneralUtilities::formatValue(name()));
    dictionary.insert(QStringLiteral("desc"), KTGeneralUtilities::formatValue(desc()));
    // Passes the raw value, because price() returns a plain int that cannot express "not set".
    dictionary.insert(QStringLiteral("price"), KTGeneralUtilities::formatValue(value(Attribute::price)));
    return dictionary;
}

void KTProductVariant::fromDictionary(const QVariantMap &dictionary)
{
    KTApiObject::fromDictionary(dictionary);
    for (const QString &key : {QStringLiteral("name"), QStringLiteral("desc"), QStringLiteral("price")}) {
        if (dictionary.contains(key))
            _set(key, dictionary.value(key));
    }
}
