/*
 * Declares the chef record, with two optional texts of its own and a list of recipes read through
 * a relationship.
 */
#pragma once

#include "KTApiObject.h"

class KTRecipe;

// The chef who teaches a class.
class KTChef : public KTApiEntity<KTChef, KTApiObject>
{
public:
    static constexpr char className[] = "KTChef";

    // Inherits the base attributes, so those can be named through this struct as well.
    struct Attribute : KTApiObject::Attribute {
        static inline constinit KTAttribute<QString> name{"name"};
        static inline constinit KTAttribute<QString> desc{"desc"};
    };

    std::optional<QString> name() const { return get(Attribute::name); }
    std::optional<QString> desc() const { return get(Attribute::desc); }
    QList<std::shared_ptr<KTRecipe>> recipes() const;

    QVariantMap toDictionary() const override;
    void fromDictionary(const QVariantMap &dictionary) override;
};
