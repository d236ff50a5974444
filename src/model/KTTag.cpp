/*
 * Looks tags up by name, creating a missing one on request, and lists the products linked to a
 * tag.
 */
#include "KTTag.h"

#include "KTProduct.h"

QList<std::shared_ptr<KTProduct>> KTTag::products() const
{
    QList<std::shared_ptr<KTProduct>> products;
    for (const auto &object : toMany(QStringLiteral("products")))
        products.append(std::static_pointer_cast<KTProduct>(object));
    return products;
}

std::shared_ptr<KTTag> KTTag::byName(const QString &name, bool autoCreate, KTManagedObjectContext &context)
{
    auto found = std::static_pointer_cast<KTTag>(context.fetchFirst(entityName(), QStringLiteral("name"), name));
    if (found || !autoCreate)
        return found;
    // The new tag is not saved here, and without autoCreate an unknown name gives null instead.
    auto tag = createInContext(context);
    tag->set(Attribute::name, name);
    return tag;
}

std::shared_ptr<KTTag> KTTag::byName(const QString &name, bool autoCreate)
{
    return byName(name, autoCreate, KTDefaultContext());
}
