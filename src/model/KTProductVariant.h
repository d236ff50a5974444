#pragma once

#include "KTApiObject.h"

class KTProduct;

// One orderable form of a product, with its price in hundredths of the currency unit.
class KTProductVariant : public KTApiEntity<KTProductVariant, KTApiObject>
{
public:
    static constexpr char className[] = "KTProductVariant";

    std::optional<QString> name() const { return _get_string(QStringLiteral("name")); }
    std::optional<QString> desc() const { return _get_string(QStringLiteral("desc")); }
    int price() const { return _get_int(QStringLiteral("price")); }
    std::shared_ptr<KTProduct> product() const;

    QVariantMap toDictionary() const override;
    void fromDictionary(const QVariantMap &dictionary) override;
};
