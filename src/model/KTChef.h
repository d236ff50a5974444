#pragma once

#include "KTApiObject.h"

class KTRecipe;

// The chef who teaches a class.
class KTChef : public KTApiEntity<KTChef, KTApiObject>
{
public:
    static constexpr char className[] = "KTChef";

    std::optional<QString> name() const { return _get_string(QStringLiteral("name")); }
    std::optional<QString> desc() const { return _get_string(QStringLiteral("desc")); }
    QList<std::shared_ptr<KTRecipe>> recipes() const;

    QVariantMap toDictionary() const override;
    void fromDictionary(const QVariantMap &dictionary) override;
};
