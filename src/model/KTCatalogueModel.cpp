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
using R = KTRelationshipKind;

// The returned closure captures nothing and makes a new, blank Entity at each call. Handing it out
// as a plain function lets the model create records without knowing their classes.
template <class Entity>
std::function<std::shared_ptr<KTManagedObject>()> maker()
{
    return [] { return std::make_shared<Entity>(); };
}
}

const KTManagedObjectModel &KTManagedObjectModel::catalogue()
{
    // Built on the first call and shared from then on; the language runs this initialisation once
    // even when several threads arrive together. The constructor must not call catalogue() itself,
    // since it would re-enter its own initialisation.
    static const KTManagedObjectModel model;
    return model;
}

KTManagedObjectModel::KTManagedObjectModel()
{
    using Api = KTApiObject::Attribute;
    using Product = KTProduct::Attribute;
    using Recipe = KTRecipe::Attribute;
    // Recipe and Pantry name this entity as their parent, which is why their own lists leave out
    // the uuid, the dates, the name and the description.
    add(describe(QStringLiteral("Product"), {},
                 {&Api::uuid, &Api::created, &Api::updated, &Product::name, &Product::desc}, maker<KTProduct>()));
    // KTRecipe::awakeFromFetch looks up imageFile and loopFile in this entity by name, so renaming
    // or dropping either has to be matched there.
    add(describe(QStringLiteral("Recipe"), QStringLiteral("Product"),
                 {&Recipe::hrid, &Recipe::status, &Recipe::isPromo, &Recipe::inStock, &Recipe::ingredientsText,
                  &Recipe::prepTime, &Recipe::totalTime, &Recipe::servingSize, &Recipe::url, &Recipe::hypeFile,
                  &Recipe::imageFile, &Recipe::loopFile, &Recipe::downloaded, &Recipe::resumeStep},
                 maker<KTRecipe>()));
    add(describe(QStringLiteral("Pantry"), QStringLiteral("Product"), {}, maker<KTPantry>()));
    add(describe(QStringLiteral("Chef"), {},
                 {&Api::uuid, &Api::created, &Api::updated, &KTChef::Attribute::name, &KTChef::Attribute::desc},
                 maker<KTChef>()));
    using Variant = KTProductVariant::Attribute;
    add(describe(QStringLiteral("ProductVariant"), {},
                 {&Api::uuid, &Api::created, &Api::updated, &Variant::name, &Variant::desc, &Variant::price},
                 maker<KTProductVariant>()));
    add(describe(QStringLiteral("Tag"), {}, {&KTTag::Attribute::name}, maker<KTTag>()));
    add(describe(QStringLiteral("RecipeStep"), {}, {&KTRecipeStep::Attribute::index, &KTRecipeStep::Attribute::desc},
                 maker<KTRecipeStep>()));

    // One call declares both ends: a product holds its variants in order, and each variant points
    // back to one product.
    relate(QStringLiteral("Product"), QStringLiteral("variants"), R::OrderedToMany, QStringLiteral("ProductVariant"),
           QStringLiteral("product"), R::ToOne);
    relate(QStringLiteral("Product"), QStringLiteral("tags"), R::ToMany, QStringLiteral("Tag"), QStringLiteral("products"), R::ToMany);
    relate(QStringLiteral("Recipe"), QStringLiteral("chef"), R::ToOne, QStringLiteral("Chef"), QStringLiteral("recipes"), R::ToMany);
    relate(QStringLiteral("Recipe"), QStringLiteral("steps"), R::OrderedToMany, QStringLiteral("RecipeStep"),
           QStringLiteral("recipe"), R::ToOne);
    // Many on both sides, so one pantry product can belong to several recipes, but only the
    // recipe's side keeps an order.
    relate(QStringLiteral("Recipe"), QStringLiteral("pantry"), R::OrderedToMany, QStringLiteral("Pantry"),
           QStringLiteral("recipes"), R::ToMany);
    // These two calls come after every add() and relate(); a new entity or relationship belongs
    // above them.
    inherit();
    placeKeys();
}
