/*
 * Runs whole syncs through KTDataManager::updateData and checks when the completion runs, which
 * week lists are requested and what ends up in the local recipes. What a sync does depends on the
 * stored date and week lists and on the server's data, so the tests arrange these first and run
 * sync() repeatedly.
 */
#include "ApiTestSupport.h"

#include "model/KTRecipe.h"
#include "platform/KTNotificationCenter.h"
#include "platform/KTUserDefaults.h"

#include <QJsonArray>
#include <QMutex>

class RecipeSync : public ApiTest
{
protected:
    // Runs one sync; the number of times its completion ran. Whichever way it ends, it is
    // announced as running once and as ended once, before its completion.
    static int sync()
    {
        // Guards the list because the observer may be called on another thread than the one that
        // reads it below.
        QMutex lock;
        QList<bool> announced;
        auto &center = KTNotificationCenter::defaultCenter();
        const auto token = center.addObserver(&announced, KTDataManager::kSyncStateNotification, nullptr, [&](const KTNotification &note) {
            QMutexLocker locked(&lock);
            announced.append(note.userInfo.value(QStringLiteral("running")).toBool());
        });
        // Atomic because the completion runs off the main thread. A result of 0 is a proper
        // outcome: a sync that finds nothing to do does not call its completion.
        std::atomic<int> completions{0};
        KTDataManager::updateData([&] {
            EXPECT_FALSE(KTDispatch::isMainThread()) << "the completion runs on a global queue";
            EXPECT_FALSE(KTDataManager::isSyncing()) << "the sync has ended when its caller hears of it";
            ++completions;
        });
        // Must hold as soon as updateData returns, before the main queue is run here.
        EXPECT_TRUE(KTDataManager::isSyncing());
        EXPECT_TRUE(KTDispatch::runMainQueueUntilIdle(std::chrono::seconds(60)));
        EXPECT_FALSE(KTDataManager::isSyncing());
        // The observer refers to locals of this function, so it has to be gone before they are.
        center.removeObserver(token);
        QMutexLocker locked(&lock);
        EXPECT_EQ(announced, QList<bool>({true, false}));
        return completions;
    }
    static QStringList weekRequests()
    {
        QStringList weeks;
        for (const QString &request : apiRequests()) {
            if (request.contains(QLatin1String("/recipes/current")) || request.contains(QLatin1String("/recipes/previous")))
                weeks.append(request);
        }
        return weeks;
    }
};

TEST_F(RecipeSync, FirstSyncThenNothingChangedThenOnlyThePreviousWeekMissing)
{
    for (const auto &key : {KTDataManager::kLastUpdatedKey, KTDataManager::kCurrentWeekKey, KTDataManager::kPreviousWeekKey})
        KTDataManager::defaults().removeObject(key);

    EXPECT_EQ(sync(), 1);
    EXPECT_EQ(weekRequests(), QStringList({QStringLiteral("GET /api/recipes/current"), QStringLiteral("GET /api/recipes/previous")}));
    EXPECT_EQ(KTRecipe::currentWeek().size(), KTDataManager::currentWeek()->size()) << "every listed recipe was imported";
    EXPECT_FALSE(KTRecipe::previousWeek().isEmpty());

    // Clears the recorded requests, so that weekRequests() shows those of the next sync alone.
    server->control(QStringLiteral("reset"));
    EXPECT_EQ(sync(), 0) << "nothing changed and both lists stored: no completion";
    EXPECT_TRUE(weekRequests().isEmpty()) << "and no week request";

    // With one list emptied and no recipe changed, the sync must fetch just that list, and this
    // time it does call its completion.
    KTDataManager::previousWeek({});
    server->control(QStringLiteral("reset"));
    EXPECT_EQ(sync(), 1);
    EXPECT_EQ(weekRequests(), QStringList{QStringLiteral("GET /api/recipes/previous")});
    EXPECT_FALSE(KTDataManager::previousWeek()->isEmpty());
}

TEST_F(RecipeSync, ChangedRecipeOnTheServerIsImportedByTheNextSync)
{
    sync();
    const auto uuid = KTDataManager::currentWeek()->first();
    // Held across the next sync on purpose: reading the new name through this same object shows
    // that the import updated it in place.
    auto recipe = KTRecipe::byUuid(uuid);
    ASSERT_TRUE(recipe);
    QVariantMap changed = recipe->toDictionary();
    changed.insert(QStringLiteral("id"), *recipe->hrid());
    changed.insert(QStringLiteral("name"), QStringLiteral("Renamed on the server"));
    changed.insert(QStringLiteral("status"), 1);
    server->control(QStringLiteral("recipes"), QJsonObject::fromVariantMap(changed));
    // Comes after the recipe was changed, and the change still reaches the next sync, so a reset
    // leaves the server's recipes alone.
    server->control(QStringLiteral("reset"));

    EXPECT_EQ(sync(), 1);
    EXPECT_EQ(recipe->name(), QStringLiteral("Renamed on the server")) << "the shown record was refreshed";
    EXPECT_EQ(weekRequests().size(), 2) << "an import fetches both weeks again";
}
