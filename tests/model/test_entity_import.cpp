/*
 * Feeds server-style JSON into the model classes and checks what the records hold, both in memory
 * and after a save. Most tests import through the shared context; where the stored state matters,
 * they save and then read back through a fresh private context, so that values come from the store
 * and not from objects still in memory. Records stay in the one store from test to test, so the
 * tests keep apart by using uuids of their own. A new test should do the same, and should delete
 * or save what it leaves pending in the shared context.
 */
#include "ModelTestSupport.h"

#include "model/KTChef.h"
#include "model/KTPantry.h"
#include "model/KTProductVariant.h"
#include "model/KTRecipe.h"
#include "model/KTRecipeStep.h"
#include "model/KTTag.h"
#include "platform/KTConfig.h"
#include "files/KTFileManager.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <functional>

namespace {
// A whole recipe with awkward spots built in: numbers sent as text ("15", "1", "2398"), steps
// listed out of index order, dates wrapped in a typed dictionary without a time zone, and a pantry
// item that has no variants.
const char *kFullRecipe = R"({
  "uuid": "r-full", "id": "roast-chicken-lemon", "name": "Roast chicken", "description": "Crisp skin.",
  "status": 1, "is_promo": false, "in_stock": true, "ingredients_text": "1 chicken\n2 lemons",
  "prep_time": "15", "total_time": 75, "serving_size": 4, "url": "https://example.org/r/roast",
  "created": {"__type__": "date", "data": "2014-03-05T17:04:09"},
  "updated": {"__type__": "date", "data": "2014-03-06T08:00:00"},
  "steps": [{"index": 2, "description": "Roast"}, {"index": "1", "description": "Season"}],
  "variants": [{"uuid": "v-2p", "name": "2 people", "desc": "for two", "price": 1299},
               {"uuid": "v-4p", "name": "4 people", "price": "2398"}],
  "tags": ["poultry", "sunday"],
  "pantry": [{"uuid": "p-salt", "name": "Sea salt", "variants": [{"uuid": "v-salt", "price": 300}]},
             {"uuid": "p-oil", "name": "Olive oil"}]
})";

// The names are sorted so that a comparison does not depend on the order of the tags. A tag
// without a name counts as an empty text instead of being dropped, so it still shows up in the
// result.
QStringList names(const QList<std::shared_ptr<KTTag>> &tags)
{
    QStringList result;
    for (const auto &tag : tags)
        result.append(tag->name().value_or(QString()));
    result.sort();
    return result;
}
}

class EntityImport : public ModelTest
{
};

TEST_F(EntityImport, WholeRecipeTreeImportsAndSurvivesTheStore)
{
    // The recipe is held until the end of the test, where its object id is checked once more after
    // the save.
    auto recipe = KTRecipe::importFromDictionary(json(kFullRecipe), context());
    ASSERT_TRUE(KTDataManager::save());

    // A new context has none of the imported objects, so what follows is read from the store.
    // performAndWait returns only when the block is done, which is why it may refer to locals. A
    // failed ASSERT inside leaves just the block.
    auto reader = KTCoreDataStack::newPrivateContext();
    reader->performAndWait([&] {
        const auto stored = KTRecipe::byUuid(QStringLiteral("r-full"), false, *reader);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->hrid(), QStringLiteral("roast-chicken-lemon"));
        EXPECT_EQ(stored->name(), QStringLiteral("Roast chicken"));
        EXPECT_EQ(stored->desc(), QStringLiteral("Crisp skin."));
        EXPECT_EQ(stored->status(), 1);
        EXPECT_FALSE(stored->isPromo());
        EXPECT_TRUE(stored->inStock());
        EXPECT_EQ(stored->prepTime(), 15) << "a number sent as text";
        EXPECT_EQ(stored->totalTime(), 75);
        EXPECT_EQ(stored->servingSize(), 4);
        // The server's date text carries no zone and is taken as UTC.
        EXPECT_EQ(stored->created(), QDateTime(QDate(2014, 3, 5), QTime(17, 4, 9), Qt::UTC));
        EXPECT_EQ(stored->updated(), QDateTime(QDate(2014, 3, 6), QTime(8, 0), Qt::UTC));

        const auto steps = stored->steps();
        ASSERT_EQ(steps.size(), 2);
        EXPECT_EQ(steps[0]->index(), 2) << "steps keep the server's order";
        // steps() keeps the order of the array, index 2 before index 1, while orderedSteps() sorts
        // by index, so "Season" with index 1 comes first here.
        const auto ordered = stored->orderedSteps();
        EXPECT_EQ(ordered[0]->desc(), QStringLiteral("Season"));
        EXPECT_EQ(ordered[0]->recipe()->uuid(), QStringLiteral("r-full")) << "the inverse is stored too";

        const auto variants = stored->variants();
        ASSERT_EQ(variants.size(), 2);
        EXPECT_EQ(variants[1]->price(), 2398) << "a price sent as text becomes a number";
        // The line item stands for the first variant: its price of 1299 is held in hundredths and
        // comes out as 12.99, and its uuid is v-2p.
        EXPECT_FLOAT_EQ(stored->lineitem_price(), 12.99f);
        EXPECT_EQ(stored->lineitem_uuid(), QStringLiteral("v-2p"));
        EXPECT_TRUE(stored->isPurchasable());
        EXPECT_EQ(variants[0]->product()->uuid(), QStringLiteral("r-full"));

        EXPECT_EQ(names(stored->tags()), QStringList({QStringLiteral("poultry"), QStringLiteral("sunday")}));
        const auto pantry = stored->pantry();
        ASSERT_EQ(pantry.size(), 2);
        EXPECT_EQ(pantry[0]->name(), QStringLiteral("Sea salt"));
        EXPECT_FLOAT_EQ(pantry[0]->lineitem_price(), 3.0f);
        EXPECT_EQ(pantry[0]->recipes().size(), 1);
    });
    // A record has a temporary id until its first save; afterwards the same object must carry a
    // permanent one.
    EXPECT_EQ(recipe->objectID().isTemporary(), false);
}

// The uuid decides between updating and creating. The lookup has to cover records that are not
// saved yet, or two imports in one batch would make two records with the same uuid. Without a uuid
// there is nothing to match on, so two equal dictionaries give two records.
TEST_F(EntityImport, ImportByUuidUpdatesAndWithoutUuidCreates)
{
    auto first = KTChef::importFromDictionary(json(R"({"uuid": "chef-1", "name": "Ada"})"), context());
    auto again = KTChef::importFromDictionary(json(R"({"uuid": "chef-1", "description": "Pastry"})"), context());
    EXPECT_EQ(first, again) << "the same record, found before it was ever saved";
    ASSERT_TRUE(KTDataManager::save());
    auto third = KTChef::importFromDictionary(json(R"({"uuid": "chef-1"})"), context());
    EXPECT_EQ(third, first);
    // The second import had no name and the third had nothing but the uuid, so "Ada" and "Pastry"
    // both survive: a key that is missing is not the same as a key sent as null.
    EXPECT_EQ(third->name(), QStringLiteral("Ada")) << "missing keys keep their values";
    EXPECT_EQ(third->desc(), QStringLiteral("Pastry"));

    auto anonymousA = KTChef::importFromDictionary(json(R"({"name": "Nobody"})"), context());
    auto anonymousB = KTChef::importFromDictionary(json(R"({"name": "Nobody"})"), context());
    EXPECT_NE(anonymousA, anonymousB);
    EXPECT_FALSE(anonymousA->isEqualToObject(anonymousB.get())) << "records without uuid equal nothing";
    EXPECT_TRUE(first->isEqualToObject(third.get()));
    ASSERT_TRUE(KTDataManager::save());
}

TEST_F(EntityImport, DatesNumbersAndNullsAreCoerced)
{
    // The variant starts with a price and a date, so there are real values for an unreadable one
    // to clear.
    auto variant = KTProductVariant::importFromDictionary(json(R"({"uuid": "v-coerce", "price": 12,
        "created": {"__type__": "date", "data": "2014-03-05T17:04:09"}})"), context());
    struct Case {
        const char *body;
        const char *key;
        QVariant expected;
    };
    // The rows run in order on the same variant. A value that cannot be read sets the attribute to
    // nothing instead of keeping the old one: "twelve" wipes the 12 of the row before. A date
    // needs its "date" type and a text without a zone, so the form ending in "Z" is refused, as is
    // a bare text.
    const Case cases[] = {
        {R"({"price": "12"})", "price", 12},
        {R"({"price": "twelve"})", "price", QVariant()},
        {R"({"price": null})", "price", QVariant()},
        {R"({"price": 99999999})", "price", QVariant()},
        {R"({"price": [1, 2]})", "price", QVariant()},
        // A fraction where a whole number belongs is unreadable, not truncated.
        {R"({"price": 12.5})", "price", QVariant()},
        {R"({"name": 42})", "name", QStringLiteral("42")},
        {R"({"name": true})", "name", QVariant()},
        {R"({"name": {"a": 1}})", "name", QVariant()},
        {R"({"created": {"__type__": "date", "data": "2015-01-02T03:04:05"}})", "created",
         QDateTime(QDate(2015, 1, 2), QTime(3, 4, 5), Qt::UTC)},
        {R"({"created": "2015-01-02T03:04:05"})", "created", QVariant()},
        {R"({"created": {"__type__": "other", "data": "2015-01-02T03:04:05"}})", "created", QVariant()},
        {R"({"created": {"__type__": "date", "data": "2015-01-02T03:04:05Z"}})", "created", QVariant()},
        {R"({"created": null})", "created", QVariant()},
    };
    for (const auto &c : cases) {
        // Only the key in the row's body is touched; the other attributes keep what earlier rows
        // left in them.
        variant->fromDictionary(json(c.body));
        EXPECT_EQ(variant->_get(QString::fromLatin1(c.key)), c.expected) << c.body;
    }
    // _set on a date attribute takes the "data" of any dictionary, and plain text.
    variant->_set(QStringLiteral("updated"), QVariantMap{{QStringLiteral("data"), QStringLiteral("2016-02-29T12:00:00")}});
    // Unlike fromDictionary in the table above, _set did not need the "date" type in the
    // dictionary here. The leap day also shows that the calendar is followed.
    EXPECT_EQ(variant->updated(), QDateTime(QDate(2016, 2, 29), QTime(12, 0), Qt::UTC));
    variant->_set(QStringLiteral("updated"), QStringLiteral("2016-03-01T00:00:00"));
    EXPECT_EQ(variant->updated(), QDateTime(QDate(2016, 3, 1), QTime(0, 0), Qt::UTC));
    ASSERT_TRUE(KTDataManager::save());
}

// Steps belong to their recipe alone: a new array replaces them and deletes the old ones. Losing
// all steps turns the recipe into a promotion, while a dictionary without the key "steps" changes
// neither the steps nor the flag.
TEST_F(EntityImport, StepsAreReplacedAndARecipeWithoutStepsIsPromotional)
{
    auto recipe = KTRecipe::importFromDictionary(json(R"({"uuid": "r-steps", "id": "steps-demo", "is_promo": false,
        "steps": [{"index": 1}, {"index": 2}]})"), context());
    ASSERT_TRUE(KTDataManager::save());
    EXPECT_FALSE(recipe->isPromo());

    recipe->fromDictionary(json(R"({"name": "kept"})"));
    EXPECT_EQ(recipe->steps().size(), 2) << "without \"steps\" the steps stay";
    EXPECT_FALSE(recipe->isPromo());

    recipe->fromDictionary(json(R"({"steps": [{"description": "no index"}]})"));
    ASSERT_EQ(recipe->steps().size(), 1);
    // A step sent without an index gets file names as if its index were 0.
    EXPECT_EQ(recipe->steps()[0]->videoFile(), QStringLiteral("steps/00_video.m4v"));
    ASSERT_TRUE(KTDataManager::save());

    for (const char *body : {R"({"steps": []})", R"({"steps": null})", R"({"steps": 7})", R"({"steps": ["x", 1, null]})"}) {
        // Each round first restores an ordinary recipe with one step, because the round before
        // left it promotional and without steps. The second call then applies a body that holds no
        // usable step: an empty array, null, a number, or an array without a single dictionary.
        recipe->fromDictionary(json(R"({"is_promo": false, "steps": [{"index": 3}]})"));
        recipe->fromDictionary(json(body));
        EXPECT_TRUE(recipe->steps().isEmpty()) << body;
        EXPECT_TRUE(recipe->isPromo()) << body;
    }
    ASSERT_TRUE(KTDataManager::save());
    // Index 3 serves as a marker: each of the four rounds above made one such step, and the fetch
    // must find none after the save. The fetch covers the whole store, so a step with index 3 left
    // there by another test would break this check.
    KTFetchRequest orphans{KTRecipeStep::entityName(), KTPredicate::parse(QStringLiteral("%K = 3"), {QStringLiteral("index")}), {}, 0};
    EXPECT_TRUE(context().executeFetch(orphans).isEmpty()) << "replaced steps are deleted, not left behind";
}

// Variants are matched by uuid and take the order of the newest array, whereas tags are matched by
// name. Entries of "tags" that are not text, here 5 and null, are passed over.
TEST_F(EntityImport, VariantsFollowTheArrayAndTagsAreFoundOrCreated)
{
    // This tag exists before the import, so the product has to link to it and not make a second
    // one of the same name.
    KTTag::byName(QStringLiteral("known-tag"), true, context());
    auto product = KTProduct::importFromDictionary(json(R"({"uuid": "prod-1",
        "variants": [{"uuid": "pv-a", "price": 100}, {"uuid": "pv-b", "price": 200}],
        "tags": ["known-tag", "new-tag", 5, null]})"), context());
    ASSERT_TRUE(KTDataManager::save());
    const auto knownBefore = KTTag::byName(QStringLiteral("known-tag"));
    EXPECT_EQ(names(product->tags()), QStringList({QStringLiteral("known-tag"), QStringLiteral("new-tag")}));
    EXPECT_TRUE(product->tags().contains(knownBefore));

    // Reversing the array puts pv-b first. The line item follows, and its price of 250 gives 2.5.
    product->fromDictionary(json(R"({"variants": [{"uuid": "pv-b", "price": 250}, {"uuid": "pv-a"}]})"));
    ASSERT_EQ(product->variants().size(), 2);
    EXPECT_EQ(product->variants()[0]->uuid(), QStringLiteral("pv-b"));
    EXPECT_EQ(product->variants()[0]->price(), 250) << "the existing variant was updated";
    EXPECT_FLOAT_EQ(product->lineitem_price(), 2.5f);

    // Null empties both lists. With no first variant left, the line item falls back to a price of
    // 0 and no uuid.
    product->fromDictionary(json(R"({"variants": null, "tags": null})"));
    EXPECT_TRUE(product->variants().isEmpty());
    EXPECT_TRUE(product->tags().isEmpty());
    EXPECT_FLOAT_EQ(product->lineitem_price(), 0.0f);
    EXPECT_FALSE(product->lineitem_uuid());
    ASSERT_TRUE(KTDataManager::save());
    EXPECT_TRUE(KTProductVariant::byUuid(QStringLiteral("pv-a"))) << "unlinked variants stay in the store";
}

TEST_F(EntityImport, DictionaryForms)
{
    auto chef = KTChef::createInContext(context());
    // A missing name or description is written out as an explicit null, but a missing uuid leaves
    // its key out entirely. The next lines show the uuid appearing once it is set.
    EXPECT_EQ(chef->toDictionary(), (QVariantMap{{QStringLiteral("__type__"), QStringLiteral("Chef")},
                                                 {QStringLiteral("name"), QVariant::fromValue(nullptr)},
                                                 {QStringLiteral("description"), QVariant::fromValue(nullptr)}}));
    chef->_set(QStringLiteral("uuid"), QStringLiteral("c-9"));
    EXPECT_EQ(chef->toDictionary().value(QStringLiteral("uuid")), QStringLiteral("c-9"));

    auto product = KTProduct::importFromDictionary(json(R"({"uuid": "prod-dict", "name": "Kit",
        "variants": [{"uuid": "pd-v", "name": "Two", "price": 1299}]})"), context());
    // Going through QJsonObject checks the values in the form JSON gives them, where an explicit
    // null can be told from other values. The price stays the plain 1299, not 12.99, and a
    // variant's description goes under "desc" while the product uses "description".
    const QJsonObject sent = QJsonObject::fromVariantMap(product->toDictionary());
    EXPECT_EQ(sent.value(QStringLiteral("__type__")), QStringLiteral("Product"));
    EXPECT_TRUE(sent.value(QStringLiteral("description")).isNull()) << "a missing description is sent as null";
    const QJsonObject variant = sent.value(QStringLiteral("variants")).toArray().at(0).toObject();
    EXPECT_EQ(variant.value(QStringLiteral("price")).toInt(), 1299);
    EXPECT_TRUE(variant.value(QStringLiteral("desc")).isNull());
    EXPECT_EQ(variant.value(QStringLiteral("__type__")), QStringLiteral("ProductVariant"));
    // The blank chef was only needed for its dictionary, so it is deleted before the save.
    context().deleteObject(chef);
    ASSERT_TRUE(KTDataManager::save());
}

// Each hyphen in the hrid becomes a folder separator, so "spring-pea-soup" gives spring/pea/soup.
// The same path is used below the local recipes folder and below the content address.
TEST_F(EntityImport, FolderAndAddressesFollowTheHrid)
{
    auto recipe = KTRecipe::importFromDictionary(json(R"({"uuid": "r-dir", "id": "spring-pea-soup", "steps": [{"index": 7}]})"), context());
    EXPECT_EQ(recipe->dir(), QStringLiteral("spring/pea/soup"));
    EXPECT_EQ(recipe->filesPath(), KTFileManager::recipesPath() + QStringLiteral("/spring/pea/soup"));
    // The expected addresses are joined without a slash of their own, so contentBase() has to end
    // with one.
    const QString base = KTConfig::contentBase().toString();
    EXPECT_EQ(recipe->thumbnailUrl().toString(), base + QStringLiteral("spring/pea/soup/thumbnail.jpg"));
    EXPECT_EQ(recipe->hypeUrl().toString(), base + QStringLiteral("spring/pea/soup/hype/index.m3u8"));
    const auto step = recipe->steps().at(0);
    EXPECT_EQ(step->videoPath(), *recipe->filesPath() + QStringLiteral("/steps/07_video.m4v"));
    EXPECT_EQ(step->imagePath(), *recipe->filesPath() + QStringLiteral("/steps/07_still.jpg"));
    EXPECT_EQ(step->audioUrl(), QUrl::fromLocalFile(*recipe->filesPath() + QStringLiteral("/steps/07_audio.mp3")));

    // A stored hype file takes the place of the default address: a plain path becomes a local file
    // URL, and a web address is used as it is.
    recipe->_set(QStringLiteral("hypeFile"), QStringLiteral("/data/old/hype.mp4"));
    EXPECT_EQ(recipe->hypeUrl(), QUrl::fromLocalFile(QStringLiteral("/data/old/hype.mp4")));
    recipe->_set(QStringLiteral("hypeFile"), QStringLiteral("https://cdn.example.org/h.m3u8"));
    EXPECT_EQ(recipe->hypeUrl().host(), QStringLiteral("cdn.example.org"));

    // An hrid is outside input: it must never name a folder outside the recipes folder.
    for (const char *hostile : {"..-..-etc", "a--b", "a-.-b", "x/y-z", "-lead", "a\\b"}) {
        auto other = KTRecipe::createInContext(context());
        other->_set(QStringLiteral("hrid"), QString::fromLatin1(hostile));
        // Refused are parts that are empty ("a--b", "-lead"), parts that are "." or "..", and
        // slashes or backslashes inside a part. The refusal has to reach everything built on
        // dir(), so filesPath() and the thumbnail address are checked as well.
        EXPECT_FALSE(other->dir()) << hostile;
        EXPECT_FALSE(other->filesPath()) << hostile;
        EXPECT_TRUE(other->thumbnailUrl().isEmpty()) << hostile;
        context().deleteObject(other);
    }
    auto odd = KTRecipe::createInContext(context());
    odd->_set(QStringLiteral("hrid"), QStringLiteral("pie?x=1#frag-caf\u00e9"));
    // Characters with a meaning in URLs must be escaped, or "?" and "#" would cut the path short:
    // "?" becomes %3F, "=" %3D, "#" %23, and the accented letter its two UTF-8 bytes. FullyEncoded
    // keeps toString() from showing any of them decoded.
    EXPECT_EQ(odd->thumbnailUrl().toString(QUrl::FullyEncoded), base + QStringLiteral("pie%3Fx%3D1%23frag/caf%C3%A9/thumbnail.jpg"));
    context().deleteObject(odd);
    ASSERT_TRUE(KTDataManager::save());
}

// Reading imageFile or loopFile for the first time looks into the recipe's folder, and what is
// found there replaces the stored path. Merely fetching the record must not do so, since it would
// mark records as changed that nobody asked about.
TEST_F(EntityImport, RecipeFilesAreLookedForWhenFirstUsed)
{
    struct Case {
        const char *hrid;
        const char *storedImage; // as an older version or another device left it
        bool stillOnDisk, loopOnDisk;
        bool rewritten; // what is on disk replaces what was stored, for the next save
    };
    // The rewritten column follows from comparing disk and store. In "files-gone" a stored path
    // has no file behind it, so it is cleared, which counts as a change; in "files-none" both are
    // empty and nothing changes.
    const Case cases[] = {
        {"files-still", "/elsewhere/old.jpg", true, false, true},
        {"files-loop", nullptr, false, true, true},
        {"files-gone", "/elsewhere/old.jpg", false, false, true},
        {"files-none", nullptr, false, false, false},
    };
    for (const auto &c : cases) {
        const QString uuid = QString::fromLatin1(c.hrid);
        auto recipe = KTRecipe::importFromDictionary(QVariantMap{{QStringLiteral("uuid"), uuid}, {QStringLiteral("id"), uuid}}, context());
        recipe->_set(QStringLiteral("imageFile"), c.storedImage ? QVariant(QString::fromLatin1(c.storedImage)) : QVariant());
        ASSERT_TRUE(KTDataManager::save());
        const QString folder = *recipe->filesPath();
        ASSERT_TRUE(KTFileManager::ensureDirPath(folder));
        // Makes an empty file when the row wants one and returns its path, otherwise nothing. The
        // result doubles as the value expected from the recipe.
        const auto onDisk = [&](bool present, const char *name) {
            const QString path = folder + QLatin1Char('/') + QLatin1String(name);
            QFile file(path);
            return present && file.open(QIODevice::WriteOnly) ? std::optional<QString>(path) : std::nullopt;
        };
        const auto still = onDisk(c.stillOnDisk, "beauty.jpg");
        const auto loop = onDisk(c.loopOnDisk, "loop.mov");
        // Each look runs in a context of its own, which reads the record afresh.
        const auto look = [&](const std::function<void(KTManagedObjectContext &, KTRecipe &)> &check) {
            auto reader = KTCoreDataStack::newPrivateContext();
            reader->performAndWait([&] {
                const auto found = KTRecipe::byUuid(uuid, false, *reader);
                ASSERT_TRUE(found);
                check(*reader, *found);
            });
        };

        // The order of the checks matters: the context must be unchanged before the first read of
        // imageFile, because that read is what triggers the look on disk.
        look([&](KTManagedObjectContext &reader, KTRecipe &found) {
            EXPECT_FALSE(reader.hasChanges()) << c.hrid << ": reading a record does not look on disk";
            EXPECT_EQ(found.imageFile(), still) << c.hrid;
            EXPECT_EQ(found.loopFile(), loop) << c.hrid;
            EXPECT_EQ(reader.hasChanges(), c.rewritten) << c.hrid;
        });
        // The look before this one saved nothing, so the store still holds the old path and the
        // search has to happen again, this time set off by reading through the key.
        look([&](KTManagedObjectContext &, KTRecipe &found) {
            EXPECT_EQ(found._get(QStringLiteral("imageFile")), still ? QVariant(*still) : QVariant()) << c.hrid << ": read by key";
        });
        // Both values are set before the files are ever looked for. Renaming the hrid must not
        // move the search to another folder, and the later look must not overwrite the chosen
        // image.
        look([&](KTManagedObjectContext &, KTRecipe &found) {
            found._set(QStringLiteral("hrid"), QStringLiteral("renamed-first"));
            EXPECT_EQ(found.filesPath(), folder) << c.hrid << ": the folder is the one of the hrid read from the store";
            found._set(QStringLiteral("imageFile"), QStringLiteral("/chosen.jpg"));
            EXPECT_EQ(found.imageFile(), QStringLiteral("/chosen.jpg")) << c.hrid << ": a value set before the first look stays";
        });
        KTFileManager::removeItemAtPath(folder);
    }
}

TEST_F(EntityImport, IndexFieldsForTheSearchService)
{
    auto recipe = KTRecipe::importFromDictionary(json(R"({"uuid": "r-index", "name": "Pea soup", "description": "Green",
        "ingredients_text": "peas", "created": {"__type__": "date", "data": "2014-03-05T17:04:09"}})"), context());
    EXPECT_TRUE(recipe->isIndexable());
    EXPECT_EQ(recipe->indexObjectType(), QStringLiteral("r"));
    EXPECT_EQ(recipe->indexIdentifier(), QStringLiteral("r-index"));
    // The date becomes plain digits, so 2014-03-05T17:04:09 gives 20140305170409, and the body
    // joins description and ingredients with a blank line between them.
    EXPECT_EQ(recipe->indexFields(), (QVariantMap{{QStringLiteral("s"), QStringLiteral("20140305170409")},
                                                  {QStringLiteral("t"), QStringLiteral("Pea soup")},
                                                  {QStringLiteral("v"), QStringLiteral("Green\n\npeas")}}));
    // A description of null leaves the blank line standing in front of the ingredients.
    recipe->fromDictionary(json(R"({"description": null, "updated": {"__type__": "date", "data": "2015-01-01T00:00:00"}})"));
    EXPECT_EQ(recipe->indexFields().value(QStringLiteral("v")), QStringLiteral("\n\npeas"));
    EXPECT_EQ(recipe->indexFields().value(QStringLiteral("s")), QStringLiteral("20150101000000")) << "updated wins over created";
    EXPECT_EQ(KTApiObject::indexTypeOfField(QStringLiteral("s")), KTApiObject::IndexFieldType::Untokenized);
    EXPECT_EQ(KTApiObject::indexTypeOfField(QStringLiteral("t")), KTApiObject::IndexFieldType::Tokenized);
    auto pantry = KTPantry::createInContext(context());
    EXPECT_FALSE(pantry->isIndexable());
    EXPECT_EQ(pantry->indexObjectType(), QStringLiteral("p"));
    EXPECT_TRUE(pantry->indexFields().isEmpty());
    ASSERT_TRUE(KTDataManager::save());
}

// A variant has a single owner, so linking it to one product must take it out of the list of the
// other, whether or not the first link was ever saved.
TEST_F(EntityImport, AVariantHasOneProductEvenWhenItMoves)
{
    // Within one batch, and across two saves: the variant ends up with the product named last.
    auto first = KTProduct::importFromDictionary(json(R"({"uuid": "move-a", "variants": [{"uuid": "move-v"}]})"), context());
    auto second = KTProduct::importFromDictionary(json(R"({"uuid": "move-b", "variants": [{"uuid": "move-v"}]})"), context());
    EXPECT_TRUE(first->variants().isEmpty());
    ASSERT_TRUE(KTDataManager::save());
    // Moves the variant back after a save, so the stored link to move-b has to be undone as well.
    // The fresh reader below then finds it under move-a only.
    first->fromDictionary(json(R"({"variants": [{"uuid": "move-v"}]})"));
    ASSERT_TRUE(KTDataManager::save());

    auto reader = KTCoreDataStack::newPrivateContext();
    reader->performAndWait([&] {
        const auto variant = KTProductVariant::byUuid(QStringLiteral("move-v"), false, *reader);
        ASSERT_TRUE(variant);
        EXPECT_EQ(variant->product()->uuid(), QStringLiteral("move-a"));
        EXPECT_TRUE(KTProduct::byUuid(QStringLiteral("move-b"), false, *reader)->variants().isEmpty());
        EXPECT_EQ(KTProduct::byUuid(QStringLiteral("move-a"), false, *reader)->variants().size(), 1);
    });
}

TEST_F(EntityImport, AStoredVariantTakenByAnotherProductLeavesItsOwnerAtOnce)
{
    KTProduct::importFromDictionary(json(R"({"uuid": "take-a", "variants": [{"uuid": "take-v"}]})"), context());
    KTProduct::importFromDictionary(json(R"({"uuid": "take-b"})"), context());
    ASSERT_TRUE(KTDataManager::save());

    // The old owner is never read in this context: only the store knows it.
    auto writer = KTCoreDataStack::newPrivateContext();
    writer->performAndWait([&] {
        const auto variant = KTProductVariant::byUuid(QStringLiteral("take-v"), false, *writer);
        // Only the new owner's list is set. The variant's own side must follow at once, and the
        // save must remove the link to take-a, although that product was never loaded here.
        KTProduct::byUuid(QStringLiteral("take-b"), false, *writer)->setToMany(QStringLiteral("variants"), {variant});
        EXPECT_EQ(variant->product()->uuid(), QStringLiteral("take-b")) << "before the save";
        ASSERT_TRUE(writer->save());
    });
    auto reader = KTCoreDataStack::newPrivateContext();
    reader->performAndWait([&] {
        EXPECT_EQ(KTProductVariant::byUuid(QStringLiteral("take-v"), false, *reader)->product()->uuid(), QStringLiteral("take-b"));
        EXPECT_TRUE(KTProduct::byUuid(QStringLiteral("take-a"), false, *reader)->variants().isEmpty());
    });
}

TEST_F(EntityImport, UuidsThatTextCannotHoldAsSentStillFindTheirRecord)
{
    // U+D800 is half of a surrogate pair and has no valid UTF-8 form, so this uuid cannot be
    // stored exactly as sent. The second dictionary sends a number where a text belongs.
    const QVariantMap lone{{QStringLiteral("uuid"), QString(QStringLiteral("lone-") + QChar(0xD800))}};
    const QVariantMap number{{QStringLiteral("uuid"), 5150}};
    for (const auto &dictionary : {lone, number}) {
        auto firstImport = KTChef::importFromDictionary(dictionary, context());
        ASSERT_TRUE(KTDataManager::save());
        // The lookup has to convert the uuid the same way as the stored value was converted.
        // Comparing with the raw input would miss the record and create another on every import.
        auto secondImport = KTChef::importFromDictionary(dictionary, context());
        EXPECT_EQ(firstImport, secondImport) << dictionary.value(QStringLiteral("uuid")).toString().toStdString();
        auto reader = KTCoreDataStack::newPrivateContext();
        reader->performAndWait([&] {
            // The uuid held in memory is used for the search, so it must already be the converted
            // form and not the text as it was sent.
            EXPECT_EQ(KTChef::byUuid(firstImport->uuid(), false, *reader)->uuid(), firstImport->uuid()) << "what is held is what is stored";
        });
    }
    ASSERT_TRUE(KTDataManager::save());
}
