/*
 * Keeps the full-text index in step with the object store and answers keyword searches from it.
 * Saves of the root context are turned into removals and additions for the index, whose update
 * reads the records back in a private context. A search runs on a global queue, then returns to
 * the main queue, where its identifiers become recipes of the shared context. The search lock
 * guards the progress flag and the newest request, so one search at a time serves a burst of
 * calls. The cache of found recipes is touched on the main queue only.
 */
#include "KTDataManager.h"

#include "search/KTKeywordPredicate.h"
#include "search/KTSearchLanguage.h"
#include "search/KTSearchService.h"
#include "model/KTRecipe.h"
#include "store/KTCoreDataStack.h"
#include "store/KTManagedObjectContext.h"
#include "store/KTPersistentStore.h"
#include "platform/KTDispatch.h"
#include "platform/KTNotificationCenter.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {
struct IndexKind {
    bool indexable = false;
    QString type;
};

// Whether an entity's records enter the index and under which type character, asked once of a
// blank record of its class.
IndexKind indexKindOf(const KTEntityDescription *entity)
{
    // Never destroyed: an index update that runs on while the process exits still uses them.
    static auto *lock = new QMutex;
    static auto *kinds = new QHash<const KTEntityDescription *, IndexKind>;
    QMutexLocker locker(lock);
    if (const auto found = kinds->constFind(entity); found != kinds->cend())
        return *found;
    IndexKind kind;
    // A null entity, or one that cannot make a record, keeps the default kind: not indexable.
    if (entity && entity->make) {
        const auto blank = entity->make();
        if (const auto *record = dynamic_cast<const KTApiObject *>(blank.get()); record && record->isIndexable())
            kind = {true, record->indexObjectType()};
    }
    kinds->insert(entity, kind);
    return kind;
}

QList<KTObjectID> objectIds(const QVariant &list)
{
    QList<KTObjectID> ids;
    for (const QVariant &id : list.toList())
        ids.append(id.value<KTObjectID>());
    return ids;
}

void addRecord(KTSearchUpdate &update, const std::shared_ptr<KTManagedObject> &object)
{
    const auto record = std::dynamic_pointer_cast<KTApiObject>(object);
    // A record without a uuid is left out, since removal from the index goes by type and uuid.
    if (record && record->isIndexable() && record->uuid())
        update.addToIndex(*record);
}

// The records as the store holds them now, read in a private context of their own.
void addRecords(KTSearchUpdate &update, const QList<KTObjectID> &ids)
{
    const auto context = KTCoreDataStack::newPrivateContext();
    context->performAndWait([&] {
        for (const auto &id : ids)
            addRecord(update, context->objectWithID(id));
    });
}

// A new index is filled with every indexable record of the store.
void addEveryIndexableRecord(KTSearchUpdate &update)
{
    // Without a store there is nothing to read, and the new index stays empty.
    if (!KTCoreDataStack::isSetUp())
        return;
    const auto context = KTCoreDataStack::newPrivateContext();
    context->performAndWait([&] {
        const auto &model = KTManagedObjectModel::catalogue();
        for (const QString &name : model.entityNames()) {
            const auto *entity = model.entity(name);
            // A fetch of an entity includes its sub-entities, which are then not fetched again.
            const bool parentIndexed = !entity->parent.isEmpty() && indexKindOf(model.entity(entity->parent)).indexable;
            if (!indexKindOf(entity).indexable || parentIndexed)
                continue;
            for (const auto &object : context->executeFetch(KTFetchRequest{name, std::nullopt, {}, 0}))
                addRecord(update, object);
        }
    });
}

// The stored recipes of the identifiers, in their order; identifiers without one drop out.
// Recipes found before are taken from `found` while they are still the shared context's; a
// save that changes stored records empties it, since a changed uuid would leave an entry stale.
QList<std::shared_ptr<KTRecipe>> recipesByUuid(const QStringList &identifiers, QHash<QString, std::weak_ptr<KTRecipe>> &found)
{
    auto &context = KTDataManager::context();
    const auto current = [&](const std::shared_ptr<KTRecipe> &recipe) {
        return recipe && !recipe->isDeleted() && recipe->managedObjectContext() == &context;
    };
    // One slot per identifier keeps the order of the hits. For A, B, C with only B cached, B fills
    // slot 1 and A and C are asked of the store together; if C is not stored, the result is A, B.
    std::vector<std::shared_ptr<KTRecipe>> inOrder(size_t(identifiers.size()));
    QStringList unknown;
    for (qsizetype at = 0; at < identifiers.size(); ++at) {
        // The cache holds weak pointers, so a recipe nobody uses any more comes back null and is
        // looked up again.
        auto recipe = found.value(identifiers.at(at)).lock();
        if (current(recipe))
            inOrder[size_t(at)] = std::move(recipe);
        else
            unknown.append(identifiers.at(at));
    }
    if (!unknown.isEmpty()) {
        const auto stored = context.storedObjectsByText(KTRecipe::entityName(), QStringLiteral("uuid"), unknown);
        for (qsizetype at = 0; at < identifiers.size(); ++at) {
            if (inOrder[size_t(at)])
                continue;
            if (auto recipe = std::dynamic_pointer_cast<KTRecipe>(stored.value(identifiers.at(at)))) {
                found.insert(identifiers.at(at), recipe);
                inOrder[size_t(at)] = std::move(recipe);
            }
        }
    }
    QList<std::shared_ptr<KTRecipe>> recipes;
    recipes.reserve(identifiers.size());
    for (auto &recipe : inOrder) {
        if (recipe)
            recipes.append(std::move(recipe));
    }
    return recipes;
}
}

void KTDataManager::startSearch()
{
    // The last argument fills an index that has to be created, as later saves report only what
    // they changed.
    search = std::make_shared<KTSearchService>(KTSearchService::defaultFolder(), KTSearchLanguage::deviceLanguage(),
                                               addEveryIndexableRecord);
    KTNotificationCenter::defaultCenter().addObserver(this, KTPersistentStore::didSaveNotification,
                                                      &KTCoreDataStack::rootSavingContext(),
                                                      [this](const KTNotification &notification) {
        maintainSearchIndexFromManagedObjectDidSave(notification);
    });
}

std::shared_ptr<KTSearchService> KTDataManager::searchService()
{
    auto &self = shared();
    QMutexLocker locker(&self.searchLock);
    return self.search;
}

void KTDataManager::maintainSearchIndexFromManagedObjectDidSave(const KTNotification &notification)
{
    const auto service = searchService();
    if (!service)
        return;
    QList<KTObjectID> additions;
    // An identifier listed as both updated and inserted is added once.
    QSet<KTObjectID> seen;
    const QList<KTObjectID> updated = objectIds(notification.userInfo.value(QStringLiteral("updated")));
    for (const auto &id : updated + objectIds(notification.userInfo.value(QStringLiteral("inserted")))) {
        if (indexKindOf(id.entity).indexable && !seen.contains(id)) {
            seen.insert(id);
            additions.append(id);
        }
    }
    // In store order, so that records saved together enter the index the same way every time.
    std::sort(additions.begin(), additions.end(), [](const KTObjectID &a, const KTObjectID &b) { return a.row < b.row; });
    QHash<QString, QStringList> removals;
    const auto deleted = objectIds(notification.userInfo.value(QStringLiteral("deleted")));
    const QVariantList deletedValues = notification.userInfo.value(QStringLiteral("deletedValues")).toList();
    // The two lists run in parallel: entry i of the values belongs to deleted record i. The uuid
    // comes from these values because the record itself is gone from the store; a pair without a
    // uuid is passed over.
    for (qsizetype i = 0; i < deleted.size() && i < deletedValues.size(); ++i) {
        const IndexKind kind = indexKindOf(deleted.at(i).entity);
        const QString uuid = deletedValues.at(i).toMap().value(QStringLiteral("uuid")).toString();
        if (kind.indexable && !uuid.isEmpty())
            removals[kind.type].append(uuid);
    }
    if (additions.isEmpty() && removals.isEmpty())
        return;
    // Posted to the main queue, the only one that may touch the cache. Inserts alone leave it as
    // it is, because only recipes that were found are cached, never misses.
    if (!updated.isEmpty() || !deleted.isEmpty())
        KTDispatch::mainAsync([] { shared().foundRecipes.clear(); });
    service->bulkUpdate(
        [additions, removals](KTSearchUpdate &update) {
            // Removals go first, so a uuid deleted and inserted again in the same save ends up in
            // the index.
            for (auto type = removals.cbegin(); type != removals.cend(); ++type) {
                for (const QString &identifier : type.value())
                    update.removeFromIndex(type.key(), identifier);
            }
            addRecords(update, additions);
        },
        KTDispatch::mainAsync, {});
}

void KTDataManager::recipeKeywordSearch(const QString &keywords, KeywordCallback callback)
{
    auto &self = shared();
    {
        QMutexLocker locker(&self.searchLock);
        // The newest text and callback are stored before the flag is tested. When a search is
        // already running, this call ends here and that search picks them up when it reaches the
        // main queue.
        self.latestKeywords = keywords;
        self.latestCallback = std::move(callback);
        if (self.searchInProgress)
            return;
        self.searchInProgress = true;
    }
    KTDispatch::globalAsync(KTDispatch::Priority::High, [keywords] { runKeywordSearch(keywords); });
}

void KTDataManager::runKeywordSearch(const QString &keywords)
{
    const auto predicate = KTKeywordPredicate::fromKeywords(keywords);
    const auto service = searchService();
    // Keywords that give no predicate, or a missing index, yield an empty list; the callback is
    // still called with it.
    const QStringList identifiers = service && !predicate.format.isEmpty()
        ? service->search(predicate.format, predicate.arguments, QStringLiteral("s"))
        : QStringList();
    // Recipes are looked up in the shared context, whose queue is the main queue.
    KTDispatch::mainAsync([keywords, identifiers] {
        auto &self = shared();
        QMutexLocker locker(&self.searchLock);
        // Typing "so" and then "soup" during the first search drops the hits for "so" and searches
        // "soup". If the same text was asked for again, the hits still count and go to the newest
        // callback.
        if (self.latestKeywords != keywords) {
            // Newer keywords arrived meanwhile: these hits are stale, search the newest instead.
            self.searchInProgress = false;
            const QString latest = self.latestKeywords;
            KeywordCallback callback = self.latestCallback;
            // recipeKeywordSearch takes this same lock, which is not recursive, so it must be
            // released first.
            locker.unlock();
            recipeKeywordSearch(latest, std::move(callback));
            return;
        }
        // The lock stays held during the look-up, so no newer request can slip in between the
        // comparison above and the clearing of the flag.
        auto recipes = recipesByUuid(identifiers, self.foundRecipes);
        self.searchInProgress = false;
        KeywordCallback callback = self.latestCallback;
        // Copied under the lock and called without it, so the callback may start another search.
        locker.unlock();
        if (!callback)
            return;
        KTDispatch::globalAsync(KTDispatch::Priority::High,
                                [callback = std::move(callback), recipes = std::move(recipes)] { callback(recipes); });
    });
}
