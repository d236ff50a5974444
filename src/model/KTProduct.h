#pragma once

#include "KTApiObject.h"

class KTProductVariant;
class KTTag;

// Something that can be ordered: its variants with prices, and its tags.
class KTProduct : public KTApiEntity<KTProduct, KTApiObject>
{
public:
    static constexpr char className[] = "KTProduct";

    struct Attribute : KTApiObject::Attribute {
        static inline constinit KTAttribute<QString> name{"name", kIndexedAttribute};
        static inline constinit KTAttribute<QString> desc{"desc"};
    };

    std::optional<QString> name() const { return get(Attribute::name); }
    std::optional<QString> desc() const { return get(Attribute::desc); }
    QList<std::shared_ptr<KTProductVariant>> variants() const;
    QList<std::shared_ptr<KTTag>> tags() const;

    // The first variant's price in currency units, 0 without variants.
    float lineitem_price() const;
    std::optional<QString> lineitem_uuid() const;

    QVariantMap toDictionary() const override;
    void fromDictionary(const QVariantMap &dictionary) override;

    QString indexObjectType() const override { return QStringLiteral("p"); }
    QVariantMap indexFields() const override;
};
