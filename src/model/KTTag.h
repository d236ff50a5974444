#pragma once

#include "store/KTManagedObject.h"
#include "store/KTManagedObjectContext.h"

class KTProduct;

// A product tag, identified by its name.
class KTTag : public KTEntity<KTTag, KTManagedObject>
{
public:
    static constexpr char className[] = "KTTag";

    struct Attribute {
        static inline constinit KTAttribute<QString> name{"name", kIndexedAttribute};
    };

    std::optional<QString> name() const { return get(Attribute::name); }
    QList<std::shared_ptr<KTProduct>> products() const;

    // The first tag of that name, created when there is none and `autoCreate` is set.
    static std::shared_ptr<KTTag> byName(const QString &name, bool autoCreate, KTManagedObjectContext &context);
    static std::shared_ptr<KTTag> byName(const QString &name, bool autoCreate = false);
};
