// The catalogue's entities: what the store keeps of recipes, their steps, chefs, tags,
// products, variants and pantry products.
#include "store/KTEntityDescription.h"

#include "KTChef.h"
#include "KTPantry.h"
#include "KTProductVariant.h"
#include "KTRecipe.h"
#include "KTRecipeStep.h"
#include "KTTag.h"

namespace {
using T = KTAttributeType;
using R = KTRelationshipKind;

template <class Entity>
std::function<std::shared_ptr<KTManagedObject>()> maker()
{
    return [] { return std::make_shared<Entity>(); };
}

std::vector<KTAttributeDescription> apiAttributes()
{
    return {{QStringLiteral("uuid"), T::String, true}, {QStringLiteral("created"), T::Date}, {QStringLiteral("updated"), T::Date}};
}

KTEntityDescription describe(const QString &name, const QString &parent, std::vector<KTAttributeDescription> attributes,
                           std::function<std::shared_ptr<KTManagedObject>()> make)
{
    KTEntityDescription description;
    description.name = name;
    description.parent = parent;
    description.attributes = std::move(attributes);
    description.make = std::move(make);
    return description;
}
}

const KTManagedObjectModel &KTManagedObjectModel::catalogue()
{
    static const KTManagedObjectModel model;
    return model;
}

KTManagedObjectModel::KTManagedObjectModel()
{
    auto product = apiAttributes();
    product.push_back({QStringLiteral("name"), T::String, true});
    product.push_back({QStringLiteral("desc"), T::String});
    add(describe(QStringLiteral("Product"), {}, product, maker<KTProduct>()));
    add(describe(QStringLiteral("Recipe"), QStringLiteral("Product"),
               {{QStringLiteral("hrid"), T::String, true},
                {QStringLiteral("status"), T::Int16},
                {QStringLiteral("isPromo"), T::Boolean},
                {QStringLiteral("inStock"), T::Boolean},
                {QStringLiteral("ingredientsText"), T::String},
                {QStringLiteral("prepTime"), T::Int16},
                {QStringLiteral("totalTime"), T::Int16},
                {QStringLiteral("servingSize"), T::Int16},
                {QStringLiteral("url"), T::String},
                {QStringLiteral("hypeFile"), T::String},
                {QStringLiteral("imageFile"), T::String},
                {QStringLiteral("loopFile"), T::String},
                {QStringLiteral("downloaded"), T::Date}},
               maker<KTRecipe>()));
    add(describe(QStringLiteral("Pantry"), QStringLiteral("Product"), {}, maker<KTPantry>()));

    auto chef = apiAttributes();
    chef.push_back({QStringLiteral("name"), T::String});
    chef.push_back({QStringLiteral("desc"), T::String});
    add(describe(QStringLiteral("Chef"), {}, chef, maker<KTChef>()));

    auto variant = apiAttributes();
    variant.push_back({QStringLiteral("name"), T::String});
    variant.push_back({QStringLiteral("desc"), T::String});
    variant.push_back({QStringLiteral("price"), T::Int16});
    add(describe(QStringLiteral("ProductVariant"), {}, variant, maker<KTProductVariant>()));

    add(describe(QStringLiteral("Tag"), {}, {{QStringLiteral("name"), T::String, true}}, maker<KTTag>()));
    add(describe(QStringLiteral("RecipeStep"), {}, {{QStringLiteral("index"), T::Int16}, {QStringLiteral("desc"), T::String}},
               maker<KTRecipeStep>()));

    relate(QStringLiteral("Product"), QStringLiteral("variants"), R::OrderedToMany, QStringLiteral("ProductVariant"),
           QStringLiteral("product"), R::ToOne);
    relate(QStringLiteral("Product"), QStringLiteral("tags"), R::ToMany, QStringLiteral("Tag"), QStringLiteral("products"), R::ToMany);
    relate(QStringLiteral("Recipe"), QStringLiteral("chef"), R::ToOne, QStringLiteral("Chef"), QStringLiteral("recipes"), R::ToMany);
    relate(QStringLiteral("Recipe"), QStringLiteral("steps"), R::OrderedToMany, QStringLiteral("RecipeStep"),
           QStringLiteral("recipe"), R::ToOne);
    relate(QStringLiteral("Recipe"), QStringLiteral("pantry"), R::OrderedToMany, QStringLiteral("Pantry"),
           QStringLiteral("recipes"), R::ToMany);
    inherit();
}
