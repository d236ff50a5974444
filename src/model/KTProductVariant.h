/*
 * Declares the product variant record, with optional texts, a whole-number price and a link back
 * to its product.
 */
#pragma once

#include "KTApiObject.h"

class KTProduct;

// One orderable form of a product, with its price in hundredths of the currency unit.
class KTProductVariant : public KTApiEntity<KTProductVariant, KTApiObject>
{
public:
    static constexpr char className[] = "KTProductVariant";

    struct Attribute : KTApiObject::Attribute {
        static inline constinit KTAttribute<QString> name{"name"};
        static inline constinit KTAttribute<QString> desc{"desc"};
        static inline constinit KTAttribute<int> price{"price"};
    };

    std::optional<QString> name() const { return get(Attribute::name); }
    std::optional<QString> desc() const { return get(Attribute::desc); }
    // Unlike the texts this is not optional, so code that must tell an unset price from 0 has to
    // read the raw value, as toDictionary does.
    int price() const { return get(Attribute::price); }
    std::shared_ptr<KTProduct> product() const;

    QVariantMap toDictionary() const override;
    void fromDictionary(const QVariantMap &dictionary) override;
};
