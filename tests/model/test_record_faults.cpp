/*
 * Checks how recipe records behave while they are faults in the default context: when their values
 * load, what they show after another context saves, and what is written or reported when an unread
 * one is changed or deleted. The fixture stores one recipe through a background save and remembers
 * its object id. Tests then pick the record out of the library by that id, which leaves it unread
 * until they ask for an attribute.
 */
#include "ModelTestSupport.h"

#include "model/KTRecipe.h"
#include "store/KTPersistentStore.h"
#include "platform/KTDispatch.h"
#include "platform/KTNotificationCenter.h"

namespace {
// Also used to put the recipe back to its first state between cases, so the values expected in the
// tests must match this text.
const char *const kRecipe = R"({"uuid": "rf-uuid", "id": "rf-recipe", "name": "Faulted Stew", "description": "Slow and thick.",
    "ingredients_text": "1 onion", "status": 1, "is_promo": false, "prep_time": 20, "url": "https://example.org/rf",
    "created": {"__type__": "date", "data": "2026-03-01T10:00:00"}, "steps": [{"index": 0, "desc": "Chop."}]})";
}

// The library's records come as faults: only their ids until an attribute is first read.
class RecordFaults : public ModelTest
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        inBackground([](KTManagedObjectContext &c) { KTRecipe::importFromDictionary(json(kRecipe), c); });
        // Found by id, without reading any attribute of the records the library lists.
        const auto reader = KTCoreDataStack::newPrivateContext();
        // The lookup by uuid happens in a private context and hands over just the id, so the
        // default context's record is still a fault when a test starts.
        reader->performAndWait([&] { id = KTRecipe::byUuid(QStringLiteral("rf-uuid"), false, *reader)->objectID(); });
    }
    void TearDown() override
    {
        // A test may have deleted the recipe already, so a missing record is accepted.
        inBackground([](KTManagedObjectContext &c) {
            if (auto recipe = KTRecipe::byUuid(QStringLiteral("rf-uuid"), false, c))
                c.deleteObject(recipe);
        });
    }

    // A save of another context, merged into the default context as a sync's is.
    static void inBackground(std::function<void(KTManagedObjectContext &)> change)
    {
        // The completion writes to this local by reference, so the main queue has to be drained
        // before the function returns. A failed ASSERT leaves this helper, not the test that
        // called it.
        bool saved = false;
        KTCoreDataStack::saveWithBlock(std::move(change), [&](bool ok, const QString &) { saved = ok; });
        ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle());
        ASSERT_TRUE(saved);
    }

    std::shared_ptr<KTRecipe> fromLibrary() const
    {
        // Compares object ids because reading the uuid or name would load the record and end its
        // fault state.
        for (const auto &recipe : KTRecipe::all()) {
            if (recipe->objectID() == id)
                return recipe;
        }
        return nullptr;
    }

    KTObjectID id;
};

TEST_F(RecordFaults, ALibraryRecordReadsEveryStoredValueWhenFirstAsked)
{
    const auto recipe = fromLibrary();
    ASSERT_TRUE(recipe);
    EXPECT_TRUE(recipe->isFault());
    // This first read loads the record, which is why the fault check before it and the one after
    // it differ.
    EXPECT_EQ(recipe->name(), QStringLiteral("Faulted Stew"));
    EXPECT_FALSE(recipe->isFault());
    EXPECT_EQ(recipe->desc(), QStringLiteral("Slow and thick."));
    EXPECT_EQ(recipe->ingredientsText(), QStringLiteral("1 onion"));
    EXPECT_EQ(recipe->hrid(), QStringLiteral("rf-recipe"));
    EXPECT_EQ(recipe->status(), 1);
    EXPECT_EQ(recipe->prepTime(), 20);
    EXPECT_EQ(recipe->url(), QStringLiteral("https://example.org/rf"));
    EXPECT_EQ(recipe->created(), QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC));
    // The hrid "rf-recipe" gives the folder "rf/recipe".
    EXPECT_EQ(recipe->dir(), QStringLiteral("rf/recipe")) << "the folder named by the hrid it was read with";
    EXPECT_EQ(recipe->orderedSteps().size(), 1);
    // Compares pointers: the library must return the same object, not an equal copy.
    EXPECT_EQ(fromLibrary(), recipe) << "a registered record is listed as it is";
}

TEST_F(RecordFaults, AFaultReadsTheStoreAsItIsWhenFirstAsked)
{
    struct Case {
        const char *name;
        bool readBefore; // the record stopped being a fault before the other save
    };
    // The unread record first loads after the other save and so meets the new values in the store.
    // The read one already holds "Faulted Stew" and has to be brought up to date by the merge.
    for (const Case &c : {Case{"unread", false}, Case{"read", true}}) {
        SCOPED_TRACE(c.name);
        const auto recipe = fromLibrary();
        ASSERT_TRUE(recipe);
        if (c.readBefore) {
            ASSERT_TRUE(recipe->name());
        }
        inBackground([](KTManagedObjectContext &other) {
            KTRecipe::byUuid(QStringLiteral("rf-uuid"), false, other)->fromDictionary(json(R"({"name": "Synced Stew", "description": "Now spicy."})"));
        });
        EXPECT_EQ(recipe->name(), QStringLiteral("Synced Stew"));
        EXPECT_EQ(recipe->desc(), QStringLiteral("Now spicy."));
        EXPECT_EQ(recipe->ingredientsText(), QStringLiteral("1 onion")) << "what the sync left alone stays";
        // Restores the name and description, so the second case starts from the same stored values
        // as the first.
        inBackground([](KTManagedObjectContext &other) {
            KTRecipe::byUuid(QStringLiteral("rf-uuid"), false, other)->fromDictionary(json(kRecipe));
        });
    }

    const auto recipe = fromLibrary();
    ASSERT_TRUE(recipe && !recipe->isFault()) << "still registered from the cases above";
    inBackground([](KTManagedObjectContext &other) { other.deleteObject(KTRecipe::byUuid(QStringLiteral("rf-uuid"), false, other)); });
    EXPECT_TRUE(recipe->isDeleted());
    EXPECT_FALSE(fromLibrary());
}

TEST_F(RecordFaults, AChangedFaultWritesOnlyTheChange)
{
    const auto recipe = fromLibrary();
    ASSERT_TRUE(recipe && recipe->isFault());
    recipe->set(KTRecipe::Attribute::prepTime, 25);
    ASSERT_TRUE(KTDataManager::save());
    // A fresh context shows what reached the store rather than what the default context holds in
    // memory. Name and description must have survived a save made while they had not been read.
    const auto reader = KTCoreDataStack::newPrivateContext();
    reader->performAndWait([&] {
        const auto stored = KTRecipe::byUuid(QStringLiteral("rf-uuid"), false, *reader);
        EXPECT_EQ(stored->prepTime(), 25);
        EXPECT_EQ(stored->desc(), QStringLiteral("Slow and thick."));
        EXPECT_EQ(stored->name(), QStringLiteral("Faulted Stew"));
    });
}

TEST_F(RecordFaults, ADeletedFaultTellsWhatItHeld)
{
    // The search index drops a deleted recipe by the uuid the did-save notification lists.
    const auto recipe = fromLibrary();
    ASSERT_TRUE(recipe && recipe->isFault());
    QStringList deletedUuids;
    // The test reads no attribute of the recipe before deleting it, so the uuid in the
    // notification has to come from the delete or the save itself.
    KTNotificationCenter::defaultCenter().addObserver(this, KTPersistentStore::didSaveNotification, nullptr, [&](const KTNotification &n) {
        for (const QVariant &values : n.userInfo.value(QStringLiteral("deletedValues")).toList())
            deletedUuids.append(values.toMap().value(QStringLiteral("uuid")).toString());
    });
    context().deleteObject(recipe);
    ASSERT_TRUE(KTDataManager::save());
    KTNotificationCenter::defaultCenter().removeObserver(this);
    EXPECT_EQ(deletedUuids, QStringList{QStringLiteral("rf-uuid")});
}
