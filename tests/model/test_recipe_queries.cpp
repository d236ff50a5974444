/*
 * Checks the recipe queries against five small recipes: the two week lists, the library, the
 * downloads, lookup by hrid and cleanup. The fixture imports them only when they are not stored
 * yet, so a test that altered them could change what a later one sees. Results pass through a
 * filter on the q- prefix before they are compared.
 */
#include "ModelTestSupport.h"

#include "model/KTRecipe.h"
#include "platform/KTUserDefaults.h"

namespace {
// Drops recipes without an hrid or with another prefix but keeps the order the query gave, since
// the order is part of what is checked.
QStringList hrids(const QList<std::shared_ptr<KTRecipe>> &recipes)
{
    QStringList list;
    for (const auto &recipe : recipes) {
        if (recipe->hrid() && recipe->hrid()->startsWith(QLatin1String("q-")))
            list.append(*recipe->hrid());
    }
    return list;
}
}

class RecipeQueries : public ModelTest
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        // q-b stands for the whole set: when it is already stored, both the import and the
        // downloaded marks are skipped.
        if (KTRecipe::byId(QStringLiteral("q-b")))
            return;
        const char *recipes[] = {
            R"({"uuid": "q1", "id": "q-b", "name": "Beta", "status": 1, "steps": [{"index": 1}]})",
            R"({"uuid": "q2", "id": "q-a", "name": "Delta", "status": 1, "steps": [{"index": 1}]})",
            R"({"uuid": "q3", "id": "q-c", "name": "Alpha", "status": 0, "steps": [{"index": 1}]})",
            R"({"uuid": "q4", "id": "q-d", "name": "Gamma", "status": 2, "steps": []})",
            R"({"uuid": "q5", "id": "q-e", "name": "Epsilon", "status": 1, "steps": [{"index": 1}]})",
        };
        for (const char *body : recipes)
            KTRecipe::importFromDictionary(json(body), context());
        // Status 0 and downloaded at once, so that the downloads query has something to leave out.
        KTRecipe::byId(QStringLiteral("q-c"))->_set(QStringLiteral("downloaded"), QDateTime::currentDateTimeUtc());
        KTRecipe::byId(QStringLiteral("q-e"))->_set(QStringLiteral("downloaded"), QDateTime::currentDateTimeUtc());
        KTRecipe::byId(QStringLiteral("q-d"))->_set(QStringLiteral("downloaded"), QDateTime::currentDateTimeUtc());
        ASSERT_TRUE(KTDataManager::save());
    }
};

TEST_F(RecipeQueries, WeekListsAnswerOnlyStoredRecipesOrderedByHrid)
{
    KTDataManager::defaults().removeObject(KTDataManager::kCurrentWeekKey);
    EXPECT_TRUE(KTRecipe::currentWeek().isEmpty()) << "no stored list";
    // Of q2, unknown, q1 and q3 the unknown uuid is dropped; the rest come back sorted by hrid,
    // not as stored, and q-c stays despite its status 0.
    KTDataManager::currentWeek({QStringLiteral("q2"), QStringLiteral("unknown"), QStringLiteral("q1"), QStringLiteral("q3")});
    EXPECT_EQ(hrids(KTRecipe::currentWeek()), QStringList({QStringLiteral("q-a"), QStringLiteral("q-b"), QStringLiteral("q-c")}));
    KTDataManager::previousWeek({});
    EXPECT_TRUE(KTRecipe::previousWeek().isEmpty());
}

TEST_F(RecipeQueries, LibraryAndDownloadsLeaveOutWhatTheyMust)
{
    EXPECT_EQ(hrids(KTRecipe::all()), QStringList({QStringLiteral("q-b"), QStringLiteral("q-a"), QStringLiteral("q-e")}))
        << "by name; no promotional recipe, none of status 0";
    EXPECT_EQ(hrids(KTRecipe::downloadedRecipes()), QStringList({QStringLiteral("q-e"), QStringLiteral("q-d")}))
        << "by name; status 0 is left out even when downloaded";
    EXPECT_EQ(KTRecipe::byId(QStringLiteral("q-a"))->uuid(), QStringLiteral("q2"));
    EXPECT_FALSE(KTRecipe::byId(QStringLiteral("nope")));
}

TEST_F(RecipeQueries, CleanupRemovesRecipesWithoutUuid)
{
    // Saved with an hrid but no uuid, so that cleanup meets a stored record to remove; q-a has a
    // uuid and must survive.
    auto orphan = KTRecipe::createInContext(context());
    orphan->_set(QStringLiteral("hrid"), QStringLiteral("q-orphan"));
    ASSERT_TRUE(KTDataManager::save());
    ASSERT_TRUE(KTRecipe::byId(QStringLiteral("q-orphan")));
    KTRecipe::cleanup();
    EXPECT_FALSE(KTRecipe::byId(QStringLiteral("q-orphan")));
    EXPECT_TRUE(KTRecipe::byId(QStringLiteral("q-a")));
}
