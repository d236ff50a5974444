/*
 * Lists a chef's recipes and converts the chef to and from dictionary form, where the attribute
 * desc goes by the key "description" in both directions.
 */
#include "KTChef.h"

#include "KTRecipe.h"
#include "utilities/KTGeneralUtilities.h"

QList<std::shared_ptr<KTRecipe>> KTChef::recipes() const
{
    QList<std::shared_ptr<KTRecipe>> recipes;
    for (const auto &object : toMany(QStringLiteral("recipes")))
        recipes.append(std::static_pointer_cast<KTRecipe>(object));
    return recipes;
}

QVariantMap KTChef::toDictionary() const
{
    QVariantMap dictionary = KTApiObject::toDictionary();
    dictionary.insert(QStringLiteral("name"), KTGeneralUtilities::formatValue(name()));
    dictionary.insert(QStringLiteral("description"), KTGeneralUtilities::formatValue(desc()));
    return dictionary;
}

void KTChef::fromDictionary(const QVariantMap &dictionary)
{
    KTApiObject::fromDictionary(dictionary);
    // A missing key leaves the stored name as it is, so a partial dictionary does not erase it.
    if (dictionary.contains(QStringLiteral("name")))
        set(Attribute::name, dictionary.value(QStringLiteral("name")));
    if (dictionary.contains(QStringLiteral("description")))
        set(Attribute::desc, dictionary.value(QStringLiteral("description")));
}
