/*
 * Checks who sees a record at each stage of its life: pending in the context that changed it,
 * written to the store, or read through another context. The usual path is to import from a
 * dictionary into context(), change or delete the object there, then call KTDataManager::save() to
 * write it out. Private contexts do their work inside performAndWait blocks. Background imports go
 * through saveWithBlock, whose completion arrives on the main queue, so a test has to let that
 * queue run before it asserts on the result. Text normalization, predicate parsing and typed
 * attribute keys are tested here too, since stored values and lookups pass through them.
 */
#include "ModelTestSupport.h"

#include "model/KTChef.h"
#include "model/KTPantry.h"
#include "model/KTRecipe.h"
#include "model/KTTag.h"
#include "store/KTPersistentStore.h"
#include "store/KTStoreText.h"
#include "platform/KTDispatch.h"
#include "platform/KTNotificationCenter.h"

#include <QSignalSpy>
#include <QThread>

#include <atomic>

namespace {
// Records the store's did-save notifications.
struct SaveRecorder {
    // One notification, with objects reduced to their entity names. Two changed chefs would give
    // "Chef" twice, so list length still counts objects.
    struct Saved {
        QStringList inserted, updated, deleted;
    };
    QList<Saved> saves;
    // Held while the handler appends. The tests read saves without it, so they do so after the
    // saves they expect have returned.
    QMutex lock;

    // The recorder's address is both the observer key and the pointer the handler captures. The
    // destructor must therefore unregister it, or a later save would call into a dead object.
    SaveRecorder()
    {
        KTNotificationCenter::defaultCenter().addObserver(this, KTPersistentStore::didSaveNotification, nullptr,
                                                          [this](const KTNotification &n) {
            // A key absent from userInfo yields an invalid QVariant, whose toList() is empty, so a
            // kind of change that did not happen reads as an empty list.
            const auto entities = [&](const char *key) {
                QStringList list;
                for (const QVariant &id : n.userInfo.value(QLatin1String(key)).toList())
                    list.append(id.value<KTObjectID>().entityName());
                // Sorting frees the expectations from the order of ids in the notification: a chef
                // and a tag compare as Chef, Tag either way.
                list.sort();
                return list;
            };
            QMutexLocker locker(&lock);
            saves.append({entities("inserted"), entities("updated"), entities("deleted")});
        });
    }
    ~SaveRecorder() { KTNotificationCenter::defaultCenter().removeObserver(this); }
};
}

class ObjectStore : public ModelTest
{
};

TEST_F(ObjectStore, SavePostsInsertedUpdatedAndDeletedObjects)
{
    SaveRecorder recorder;
    auto chef = KTChef::importFromDictionary(json(R"({"uuid": "os-chef", "name": "Ada"})"), context());
    auto tag = KTTag::byName(QStringLiteral("os-tag"), true, context());
    ASSERT_TRUE(KTDataManager::save());
    // The dictionary is applied to the existing object, so the second save reports this chef as
    // updated, not inserted.
    chef->fromDictionary(json(R"({"name": "Ada L."})"));
    context().deleteObject(tag);
    ASSERT_TRUE(KTDataManager::save());
    EXPECT_FALSE(context().hasChanges());
    ASSERT_TRUE(KTDataManager::save()) << "nothing to save is a success";

    // An assertion, because the lines below index saves[0] and saves[1].
    ASSERT_EQ(recorder.saves.size(), 2) << "an empty save posts nothing";
    EXPECT_EQ(recorder.saves[0].inserted, QStringList({QStringLiteral("Chef"), QStringLiteral("Tag")}));
    EXPECT_EQ(recorder.saves[1].updated, QStringList{QStringLiteral("Chef")});
    EXPECT_EQ(recorder.saves[1].deleted, QStringList{QStringLiteral("Tag")});
    EXPECT_FALSE(KTTag::byName(QStringLiteral("os-tag"))) << "deleted records are gone";
}

TEST_F(ObjectStore, BackgroundSaveIsVisibleInTheDefaultContextAfterwards)
{
    auto recipe = KTRecipe::importFromDictionary(json(R"({"uuid": "os-bg", "id": "bg-recipe", "name": "Before"})"), context());
    ASSERT_TRUE(KTDataManager::save());
    ASSERT_EQ(recipe->name(), QStringLiteral("Before"));

    bool done = false, saved = false;
    QThread *ranOn = nullptr;
    // Both lambdas capture this test's locals by reference, so they must have run before the test
    // body ends.
    KTCoreDataStack::saveWithBlock(
        [&](KTManagedObjectContext &background) {
            ranOn = QThread::currentThread();
            // The uuid matches the record saved above, so the import changes that record instead
            // of adding one. The id is left out because the record already has it.
            KTRecipe::importFromDictionary(json(R"({"uuid": "os-bg", "name": "After"})"), background);
            KTRecipe::importFromDictionary(json(R"({"uuid": "os-bg-new", "id": "bg-new", "name": "New"})"), background);
        },
        [&](bool ok, const QString &) {
            done = true;
            saved = ok;
            EXPECT_TRUE(KTDispatch::isMainThread()) << "the completion runs on the main queue";
        });
    // Blocks until the completion has been delivered. Before that, done, saved and ranOn may still
    // hold their initial values.
    ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle());
    ASSERT_TRUE(done);
    EXPECT_TRUE(saved);
    EXPECT_NE(ranOn, QThread::currentThread()) << "the import runs off the main thread";
    // The pointer was obtained before the background save and is not fetched again, so the new
    // name must have reached the existing object.
    EXPECT_EQ(recipe->name(), QStringLiteral("After")) << "the registered record was refreshed";
    EXPECT_TRUE(KTRecipe::byId(QStringLiteral("bg-new")));
}

TEST_F(ObjectStore, FetchesSeeUnsavedChangesOfTheirOwnContextOnly)
{
    auto chef = KTChef::importFromDictionary(json(R"({"uuid": "os-pending", "name": "Zed"})"), context());
    const auto byName = [](KTManagedObjectContext &c, const QString &name) {
        // %K takes the attribute name and %@ the value, in the order of the argument list.
        KTFetchRequest request{KTChef::entityName(), KTPredicate::parse(QStringLiteral("%K = %@"), {QStringLiteral("name"), name}), {}, 0};
        return c.executeFetch(request).size();
    };
    EXPECT_EQ(byName(context(), QStringLiteral("Zed")), 1);
    auto other = KTCoreDataStack::newPrivateContext();
    other->performAndWait([&] { EXPECT_EQ(byName(*other, QStringLiteral("Zed")), 0) << "not saved yet"; });

    ASSERT_TRUE(KTDataManager::save());
    // The store now says Zed and memory says Yan. A fetch has to drop the stored row that no
    // longer matches and add the changed object that the store alone would not return.
    chef->_set(QStringLiteral("name"), QStringLiteral("Yan"));
    EXPECT_EQ(byName(context(), QStringLiteral("Zed")), 0) << "a stored match changed in memory no longer matches";
    EXPECT_EQ(byName(context(), QStringLiteral("Yan")), 1);
    context().deleteObject(chef);
    EXPECT_EQ(byName(context(), QStringLiteral("Yan")), 0);
    // Neither the rename nor the deletion has been saved, so the other context still finds the
    // stored Zed.
    other->performAndWait([&] { EXPECT_EQ(byName(*other, QStringLiteral("Zed")), 1); });
    ASSERT_TRUE(KTDataManager::save());
}

TEST_F(ObjectStore, APrivateContextSeesOtherSavesFromItsNextBlock)
{
    auto reader = KTCoreDataStack::newPrivateContext();
    const auto find = [&] {
        // performAndWait returns after the block has finished, so found is set before it is
        // returned. Each call to find() is a new block on the same context.
        bool found = false;
        reader->performAndWait([&] { found = KTChef::byUuid(QStringLiteral("os-later"), false, *reader) != nullptr; });
        return found;
    };
    // This first read comes before the record exists. If the reader held on to that view of the
    // store, the second find() would still come back empty.
    EXPECT_FALSE(find());
    KTChef::importFromDictionary(json(R"({"uuid": "os-later"})"), context());
    ASSERT_TRUE(KTDataManager::save());
    EXPECT_TRUE(find()) << "a block reads the store as it is when the block starts";

    // One block creates, saves, deletes, saves and looks up again, so the context must see its own
    // writes without waiting for a next block.
    reader->performAndWait([&] {
        auto tag = KTTag::byName(QStringLiteral("os-own"), true, *reader);
        // A failed ASSERT inside a lambda leaves the lambda, not the test.
        ASSERT_TRUE(reader->save());
        reader->deleteObject(tag);
        ASSERT_TRUE(reader->save());
        EXPECT_FALSE(KTTag::byName(QStringLiteral("os-own"), false, *reader)) << "its own saves are read at once";
    });
}

TEST_F(ObjectStore, LookUpsByAnyAttributeSeeUnsavedRecords)
{
    // A chef's name is not indexed: unsaved chefs are found among the context's changes.
    auto chef = KTChef::importFromDictionary(json(R"({"uuid": "os-plain", "name": "Plain"})"), context());
    // The result is compared with chef by pointer, so the lookup must return the context's own
    // instance, not a second object with equal values.
    const auto byName = [&](const char *name) { return context().fetchFirst(KTChef::entityName(), QStringLiteral("name"), QString::fromLatin1(name)); };
    EXPECT_EQ(byName("Plain"), chef);
    chef->_set(QStringLiteral("name"), QStringLiteral("Renamed"));
    EXPECT_FALSE(byName("Plain"));
    EXPECT_EQ(byName("Renamed"), chef);
    ASSERT_TRUE(KTDataManager::save());
    EXPECT_EQ(byName("Renamed"), chef) << "and once stored, in the store";
    context().deleteObject(chef);
    EXPECT_FALSE(byName("Renamed"));
    ASSERT_TRUE(KTDataManager::save());
}

TEST_F(ObjectStore, StoredRecordsByTextAreOfTheEntityAndInTheStore)
{
    // More texts than one statement takes, a record of another entity sharing the table, one
    // deleted in the context but not in the store yet, and one never saved.
    QStringList uuids;
    // uuid and id get the same text, bt-0 to bt-699, so a record can be asked for by uuid here and
    // found through byId further down.
    for (int n = 0; n < 700; ++n) {
        uuids.append(QStringLiteral("bt-%1").arg(n));
        KTRecipe::importFromDictionary({{QStringLiteral("uuid"), uuids.last()}, {QStringLiteral("id"), uuids.last()}}, context());
    }
    KTPantry::importFromDictionary(json(R"({"uuid": "bt-pantry", "name": "Salt"})"), context());
    ASSERT_TRUE(KTDataManager::save());
    const auto unsaved = KTRecipe::importFromDictionary(json(R"({"uuid": "bt-unsaved", "id": "bt-unsaved"})"), context());
    // 703 texts: the 700 saved recipes plus three that must not come back.
    const QStringList asked = uuids + QStringList{QStringLiteral("bt-pantry"), QStringLiteral("bt-unknown"), QStringLiteral("bt-unsaved")};

    // A new context has none of these records in memory and knows nothing of bt-unsaved, so all
    // 700 hits have to be loaded from the store.
    const auto fresh = KTCoreDataStack::newPrivateContext();
    fresh->performAndWait([&] {
        const auto found = fresh->storedObjectsByText(KTRecipe::entityName(), QStringLiteral("uuid"), asked);
        EXPECT_EQ(found.size(), 700) << "records loaded from the store";
        EXPECT_EQ(std::dynamic_pointer_cast<KTRecipe>(found.value(QStringLiteral("bt-699")))->hrid(), QStringLiteral("bt-699"));
    });

    // Keeps the context's own bt-5 so that the lookup can be checked to return the same pointer.
    // Deleting bt-6 without saving leaves its row in the store, which is why 699 of the 700 are
    // expected.
    const auto registered = KTRecipe::byId(QStringLiteral("bt-5"));
    context().deleteObject(KTRecipe::byId(QStringLiteral("bt-6")));
    const auto found = context().storedObjectsByText(KTRecipe::entityName(), QStringLiteral("uuid"), asked);
    EXPECT_EQ(found.size(), 699);
    EXPECT_EQ(found.value(QStringLiteral("bt-5")), registered) << "the context's own record";
    // Each is absent for its own reason: deleted in this context, another entity, no such record,
    // not yet in the store.
    for (const char *absent : {"bt-6", "bt-pantry", "bt-unknown", "bt-unsaved"})
        EXPECT_FALSE(found.contains(QString::fromLatin1(absent))) << absent;
    // An unknown entity or attribute name gives an empty result, not a failure.
    EXPECT_TRUE(context().storedObjectsByText(QStringLiteral("Nothing"), QStringLiteral("uuid"), asked).isEmpty());
    EXPECT_TRUE(context().storedObjectsByText(KTRecipe::entityName(), QStringLiteral("nothing"), asked).isEmpty());
    // bt-unsaved is not in uuids, so the loop below would miss it.
    context().deleteObject(unsaved);
    for (const QString &uuid : uuids)
        context().deleteObject(KTRecipe::byId(uuid));
    context().deleteObject(std::static_pointer_cast<KTManagedObject>(
        context().fetchFirst(KTPantry::entityName(), QStringLiteral("uuid"), QStringLiteral("bt-pantry"))));
    ASSERT_TRUE(KTDataManager::save());
}

TEST(StoreText, OnlyLoneSurrogatesChangeOnTheWayIn)
{
    // In this order the two form one valid character. Reversed, they are two lone surrogates.
    const QChar high(0xD83D), low(0xDE00);
    const QString cases[] = {
        QString(),
        QStringLiteral(""),
        QStringLiteral("plain text, caf\u00e9"),
        QStringLiteral("pair ") + high + low,
        QStringLiteral("lone high ") + high,
        QString(low) + QStringLiteral(" lone low"),
        QString(low) + high,
        QString(high) + high + low,
    };
    for (const QString &text : cases) {
        // A round trip through UTF-8 is the reference: it keeps pairs and replaces lone
        // surrogates. In high, high, low the first is alone and the other two stay a pair.
        const QString viaUtf8 = QString::fromUtf8(text.toUtf8());
        EXPECT_EQ(KTStoreText::normalized(text), viaUtf8) << text.size();
        // QString treats null and empty as equal, so the comparison above cannot tell them apart.
        EXPECT_EQ(KTStoreText::normalized(text).isNull(), viaUtf8.isNull()) << text.size();
    }
}

TEST_F(ObjectStore, PredicatesParseOnlyTheSupportedFormsAndBindTheirValues)
{
    QString error;
    // Covers an unsupported operator, a compound condition, a literal in place of placeholders,
    // trailing text and a malformed list. Two arguments are supplied each time, so the format
    // itself is what gets refused.
    for (const char *bad : {"%K LIKE %@", "%K = %@ OR %K = %@", "name = 'x'", "%K = %@; DROP TABLE Product", "%K in 3"})
        EXPECT_FALSE(KTPredicate::parse(QString::fromLatin1(bad), {QStringLiteral("name"), QStringLiteral("x")}, &error)) << bad;
    EXPECT_FALSE(KTPredicate::parse(QStringLiteral("%K = %@"), {QStringLiteral("name")}, &error)) << "missing argument";

    // A hostile value is data, never SQL.
    const QString hostile = QStringLiteral("x' OR '1'='1");
    KTChef::importFromDictionary(QVariantMap{{QStringLiteral("uuid"), QStringLiteral("os-sql")}, {QStringLiteral("name"), hostile}}, context());
    ASSERT_TRUE(KTDataManager::save());
    KTFetchRequest request{KTChef::entityName(), KTPredicate::parse(QStringLiteral("%K = %@"), {QStringLiteral("name"), hostile}), {}, 0};
    const auto found = context().executeFetch(request);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(std::static_pointer_cast<KTChef>(found[0])->uuid(), QStringLiteral("os-sql"));

    // The format is a supported one, so the bad key is refused when the fetch runs.
    KTFetchRequest unknownKey{KTChef::entityName(), KTPredicate::parse(QStringLiteral("%K = 1"), {QStringLiteral("nope\" OR 1=1 --")}), {}, 0};
    EXPECT_TRUE(context().executeFetch(unknownKey, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty()) << "a key that is not an attribute is refused";
    // Sort keys are checked as well. There is no predicate and the os-sql chef is stored, so an
    // empty result means refusal, not a lack of rows.
    KTFetchRequest badSort{KTChef::entityName(), std::nullopt, {{QStringLiteral("name; DROP TABLE Chef"), true}}, 0};
    EXPECT_TRUE(context().executeFetch(badSort).isEmpty());
}

TEST_F(ObjectStore, BackgroundImportWhileTheMainContextReads)
{
    // Set by the completion and polled by the loop below.
    std::atomic<bool> finished{false};
    KTCoreDataStack::saveWithBlock(
        [](KTManagedObjectContext &background) {
            for (int i = 0; i < 300; ++i) {
                KTRecipe::importFromDictionary(QVariantMap{{QStringLiteral("uuid"), QStringLiteral("os-many-%1").arg(i)},
                                                           {QStringLiteral("id"), QStringLiteral("many-%1").arg(i)},
                                                           {QStringLiteral("name"), QStringLiteral("Many %1").arg(i)},
                                                           {QStringLiteral("status"), 1},
                                                           {QStringLiteral("steps"), QVariantList{QVariantMap{{QStringLiteral("index"), 1}}}},
                                                           {QStringLiteral("tags"), QStringList{QStringLiteral("bulk")}}},
                                               background);
            }
        },
        [&](bool ok, const QString &error) {
            EXPECT_TRUE(ok) << error.toStdString();
            finished = true;
        });
    qsizetype lastSeen = 0;
    // The completion needs the main thread, which this loop occupies. Without processEvents() it
    // could never run and the loop would not end.
    while (!finished) {
        const qsizetype seen = KTRecipe::all().size();
        // While recipes are only being added, the count may stay level or grow, for example from 0
        // to 300, but a drop would mean an inconsistent read.
        EXPECT_GE(seen, lastSeen) << "reads never see a half-written save go backwards";
        lastSeen = seen;
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle());
    // All 300 imports name the same tag, so they must end up sharing one record.
    EXPECT_EQ(KTTag::byName(QStringLiteral("bulk"))->products().size(), 300);
}

TEST_F(ObjectStore, TypedKeysReachTheirOwnAttributeInEveryEntityThatHasIt)
{
    // Keys are read by position: a child entity must find its parent's keys where the parent does,
    // and two entities' keys of the same name must not be confused.
    const auto &model = KTManagedObjectModel::catalogue();
    for (const QString &name : model.entityNames()) {
        const auto &attributes = model.entity(name)->attributes;
        for (size_t i = 0; i < attributes.size(); ++i) {
            // An assertion, because the key is dereferenced next.
            ASSERT_TRUE(attributes[i].key) << name.toStdString();
            EXPECT_EQ(attributes[i].key->index(), int(i)) << name.toStdString() << "." << attributes[i].name.toStdString();
            EXPECT_EQ(attributes[i].key->name(), attributes[i].name);
        }
    }

    auto recipe = KTRecipe::importFromDictionary(json(R"({"uuid": "os-typed", "id": "typed-1"})"), context());
    recipe->set(KTRecipe::Attribute::name, QStringLiteral("Stew"));
    // Given as text but read back below as the number 4, so setting through a typed key converts
    // to the attribute's type.
    recipe->set(KTRecipe::Attribute::servingSize, QStringLiteral("4"));
    auto chef = KTChef::importFromDictionary(json(R"({"uuid": "os-typed-chef"})"), context());
    chef->set(KTChef::Attribute::name, QStringLiteral("Yan"));
    ASSERT_TRUE(KTDataManager::save());

    // Values written through typed keys are read back by name. Recipe and chef both have a name,
    // with different values, so mixed-up keys would show. The imported "id" is read as hrid, and
    // desc was never set, so it is an invalid QVariant.
    const struct {
        std::shared_ptr<KTManagedObject> record;
        const char *name;
        QVariant expected;
    } cases[] = {
        {recipe, "name", QStringLiteral("Stew")},
        {recipe, "servingSize", 4},
        {recipe, "hrid", QStringLiteral("typed-1")},
        {recipe, "uuid", QStringLiteral("os-typed")},
        {chef, "name", QStringLiteral("Yan")},
        {chef, "desc", QVariant()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.record->_get(QString::fromLatin1(c.name)), c.expected) << c.name;
    EXPECT_EQ(recipe->name(), QStringLiteral("Stew"));
    EXPECT_EQ(recipe->servingSize(), 4);
    EXPECT_EQ(chef->name(), QStringLiteral("Yan"));
    EXPECT_FALSE(chef->desc());
    EXPECT_FALSE(recipe->downloaded());
    context().deleteObject(recipe);
    context().deleteObject(chef);
    ASSERT_TRUE(KTDataManager::save());
}
