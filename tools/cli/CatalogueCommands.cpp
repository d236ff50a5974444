/*
 * Refreshes the recipe catalogue and weekly menus, and lists or searches the recipes in the local
 * store. The sync runs its requests strictly in turn, then queues the weekly assets and reports
 * counts from the store. Listing and searching send no request of their own and share
 * describeRecipe, so a recipe has the same JSON shape in both. They find only what an earlier sync
 * has stored.
 */
#include "CliSupport.h"

#include "core/KTDataManager.h"
#include "utilities/KTGeneralUtilities.h"
#include "search/KTSearchService.h"
#include "model/KTRecipe.h"
#include "platform/KTConfig.h"
#include "server/KTQueueObject.h"
#include "server/KTServerDataManager.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMutex>

namespace {
// The update check's answer when no recipe changed since the last one.
bool isNothingNew(const KTApiError &error)
{
    // Both parts are needed: the status -1 says no HTTP answer is involved, and the application's
    // own error domain tells this case from other failures without a status.
    return error.statusCode == -1 && error.type == KTConfig::errorDomain();
}

QJsonObject describeRecipe(const KTRecipe &recipe)
{
    // Unset values become JSON null, so the keys are the same for each recipe; a recipe never
    // downloaded shows "downloaded": null.
    const auto text = [](const std::optional<QString> &value) { return value ? QJsonValue(*value) : QJsonValue(); };
    const auto downloaded = recipe.downloaded();
    return {{QStringLiteral("uuid"), text(recipe.uuid())},
            {QStringLiteral("id"), text(recipe.hrid())},
            {QStringLiteral("name"), text(recipe.name())},
            {QStringLiteral("status"), recipe.status()},
            {QStringLiteral("is_promo"), recipe.isPromo()},
            {QStringLiteral("downloaded"), downloaded ? QJsonValue(KTGeneralUtilities::dateToString(*downloaded)) : QJsonValue()}};
}
}

int Cli::sync(const QStringList &arguments)
{
    // The whole list is compared, so the flag counts only when it is the single argument; anything
    // else that is not empty gets the usage line.
    const bool waitAssets = arguments == QStringList{QStringLiteral("--wait-assets")};
    if (!arguments.isEmpty() && !waitAssets)
        return fail(QStringLiteral("usage: savorlane-cli sync [--wait-assets]"));
    // The app's sync carries on past a failed step with what it has stored; here the same
    // three requests run one by one so that any failure is the command's failure.
    const auto updated = awaitCall([](auto done) { KTServerDataManager::checkForUpdateAndCall(done); });
    // The outcome has three levels: an empty optional means no answer, a null pointer inside it
    // means success, and a pointer to an error means failure. awaitEndpoint is not used here
    // because it would turn the "nothing new" error into a failure.
    if (!updated)
        return fail(QStringLiteral("the catalogue update failed: no answer from the service"));
    if (*updated && !isNothingNew(**updated))
        return fail(QStringLiteral("the catalogue update failed: %1").arg(describe(*updated)));
    // The success callback gives 0 and a failure gives 1, so a nonzero result means the error line
    // is already printed and only has to be passed on.
    const int weeks = awaitEndpoint(QStringLiteral("fetching the current week's menu"),
                                    [](auto done) { KTServerDataManager::getCurrentWeekAndCall(done); }, [] { return 0; });
    if (weeks != 0)
        return weeks;
    const int previous = awaitEndpoint(QStringLiteral("fetching the previous week's menu"),
                                       [](auto done) { KTServerDataManager::getPreviousWeekAndCall(done); }, [] { return 0; });
    if (previous != 0)
        return previous;
    // Runs after both menus have arrived, since it works from the stored weeks; a week that is not
    // set adds no recipes.
    KTDataManager::downloadAssetsOf(KTDataManager::currentWeek().value_or(QStringList())
                                    + KTDataManager::previousWeek().value_or(QStringList()));
    if (!waitForIdle())
        return fail(QStringLiteral("the sync did not finish"));
    // What is still queued once the work is idle was not fetched: 3 stills and 1 preview make 4.
    // Without --wait-assets, main holds downloads back, so a filled queue is normal and is only
    // reported as "queued".
    const int missing = KTServerDataManager::queueCount(KTQueueObject::Image) + KTServerDataManager::queueCount(KTQueueObject::Loop);
    if (waitAssets && missing > 0)
        return fail(QStringLiteral("the catalogue is up to date, but %1 of the weekly stills and previews did not download; "
                                   "they stay queued for the next run").arg(missing));
    const auto last = KTDataManager::lastUpdated();
    return printJson(QJsonObject{{QStringLiteral("recipes"), KTRecipe::all().size()},
                                 {QStringLiteral("current"), KTRecipe::currentWeek().size()},
                                 {QStringLiteral("previous"), KTRecipe::previousWeek().size()},
                                 {QStringLiteral("queued"), KTServerDataManager::queueCount()},
                                 {QStringLiteral("last_updated"),
                                  last ? QJsonValue(KTGeneralUtilities::dateToString(*last)) : QJsonValue()}});
}

int Cli::list(const QStringList &arguments)
{
    // value(0) gives an empty string for an empty list, so this can stand ahead of the count
    // check.
    const QString which = arguments.value(0);
    QList<std::shared_ptr<KTRecipe>> recipes;
    if (arguments.size() != 1)
        return fail(QStringLiteral("usage: savorlane-cli list current|previous|library|downloads"));
    if (which == QLatin1String("current"))
        recipes = KTRecipe::currentWeek();
    else if (which == QLatin1String("previous"))
        recipes = KTRecipe::previousWeek();
    else if (which == QLatin1String("library"))
        recipes = KTRecipe::all();
    else if (which == QLatin1String("downloads"))
        recipes = KTRecipe::downloadedRecipes();
    else
        return fail(QStringLiteral("unknown list \"%1\" (current, previous, library or downloads)").arg(which));
    QJsonArray array;
    for (const auto &recipe : recipes)
        array.append(describeRecipe(*recipe));
    return printJson(array);
}

int Cli::search(const QStringList &arguments)
{
    // Joined with blanks, so a quoted phrase and the same words given separately make the same
    // search text.
    const QString text = arguments.join(QLatin1Char(' '));
    if (text.trimmed().isEmpty())
        return fail(QStringLiteral("usage: savorlane-cli search WORDS..."));
    // A new or damaged index is filled from the store at launch; answer from the finished one.
    if (const auto service = KTDataManager::searchService())
        service->waitForUpdates();
    QMutex lock;
    // Stays unset until the callback runs, which keeps a search that never answered apart from one
    // without matches; the latter prints an empty array and succeeds.
    std::optional<QList<std::shared_ptr<KTRecipe>>> found;
    KTDataManager::recipeKeywordSearch(text, [&](const QList<std::shared_ptr<KTRecipe>> &recipes) {
        QMutexLocker locker(&lock);
        found = recipes;
    });
    if (!waitForIdle() || !found)
        return fail(QStringLiteral("the search did not finish"));
    QJsonArray array;
    for (const auto &recipe : *found)
        array.append(describeRecipe(*recipe));
    return printJson(array);
}
