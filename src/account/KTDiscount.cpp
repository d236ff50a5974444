/*
 * Reads a discount from the server's dictionary and writes one out. Fields are updated in place,
 * so an absent key keeps the earlier value. The type differs by direction: nested in a dictionary
 * when read, a plain number when written.
 */
#include "KTDiscount.h"

#include "utilities/KTServerValues.h"
#include "utilities/KTGeneralUtilities.h"

namespace {
const QString kAmountKey = QStringLiteral("amount");
const QString kCodeKey = QStringLiteral("code");
const QString kNameKey = QStringLiteral("name");
const QString kUuidKey = QStringLiteral("uuid");
const QString kTypeKey = QStringLiteral("type");
const QString kTypeIdKey = QStringLiteral("id");
}

QVariantMap KTDiscount::toDictionary() const
{
    return {
        {QStringLiteral("__type__"), QStringLiteral("Discount")},
        {kAmountKey, reduction},
        {kCodeKey, KTGeneralUtilities::formatValue(codeText)},
        {kNameKey, KTGeneralUtilities::formatValue(nameText)},
        {kUuidKey, KTGeneralUtilities::formatValue(uuidText)},
        {kTypeKey, kind},
    };
}

void KTDiscount::fromDictionary(const QVariantMap &dictionary)
{
    KTServerValues::takeInt32(dictionary, kAmountKey, reduction);
    KTServerValues::takeText(dictionary, kCodeKey, codeText);
    KTServerValues::takeText(dictionary, kNameKey, nameText);
    KTServerValues::takeText(dictionary, kUuidKey, uuidText);

    const auto type = dictionary.constFind(kTypeKey);
    if (type == dictionary.constEnd())
        return;
    // {"type": {"id": 2}} sets kind to 2. A null type, or a dictionary without a readable "id",
    // gives 0, which matches neither type constant.
    const auto typeDictionary = KTServerValues::dictionary(*type);
    kind = typeDictionary ? KTServerValues::int32(typeDictionary->value(kTypeIdKey)).value_or(0) : 0;
}
