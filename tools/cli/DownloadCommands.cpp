/*
 * Carries out the CLI commands that download a recipe's class, remove its files and list the
 * download queue. Each checks its argument count first, then works on the shared catalogue or
 * queue and ends in one JSON value or a failure line. Downloading is asynchronous underneath: the
 * command registers observers, starts the transfer, runs the main queue until it is idle, and then
 * judges the outcome from what the observers recorded and the recipe's own state.
 */
#include "CliSupport.h"

#include "model/KTRecipe.h"
#include "platform/KTNotificationCenter.h"
#include "server/KTQueueObject.h"
#include "server/KTServerDataManager.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cstdio>
#include <unistd.h>

namespace {
// The status doubles as the index into the table, so the order of the names must follow the
// numeric values: 3 gives "downloading", while 5 or -1 gives "unknown".
const char *statusName(int status)
{
    static const char *const names[] = {"cancelled", "queued", "paused", "downloading", "complete"};
    return status >= 0 && status <= 4 ? names[status] : "unknown";
}

const char *assetName(KTAssetKind asset)
{
    switch (asset) {
    case KTQueueObject::Image: return "still";
    case KTQueueObject::Loop: return "preview";
    case KTQueueObject::ClassPackage: return "class";
    default: return "other";
    }
}
}

int Cli::download(const QStringList &arguments)
{
    if (arguments.size() != 1)
        return fail(QStringLiteral("usage: savorlane-cli download HRID"));
    const QString hrid = arguments.first();
    const auto recipe = KTRecipe::byId(hrid);
    if (!recipe)
        return fail(QStringLiteral("no recipe \"%1\" in the catalogue (run sync first)").arg(hrid));
    if (recipe->isDownloaded())
        return printJson(QJsonObject{{QStringLiteral("id"), hrid}, {QStringLiteral("downloaded"), true}});

    // Progress only on a terminal: a redirected standard error carries just the failure line.
    const bool showProgress = ::isatty(::fileno(stderr)) == 1;
    // The address of this flag is also the key for both observers, so one removeObserver call
    // drops them together. Their callbacks capture locals by reference and must be gone before the
    // function returns.
    bool arrived = false;
    auto &center = KTNotificationCenter::defaultCenter();
    // -1 lets a first report of 0 percent print, and still being -1 afterwards means no progress
    // line needs ending.
    int lastPercent = -1;
    center.addObserver(&arrived, QStringLiteral("onRecipeClassDownload"), recipe.get(), [&](const KTNotification &) { arrived = true; });
    // Registered without a sender, so the callback itself picks out this recipe's class package.
    // The item is looked up at each report.
    center.addObserver(&arrived, QStringLiteral("onQueueObjectProgress"), nullptr, [&](const KTNotification &notification) {
        const auto item = KTServerDataManager::queueObjectForRecipe(recipe, KTQueueObject::ClassPackage);
        if (!showProgress || !item || notification.object != item.get())
            return;
        // The cast cuts off the fraction: 0.426 shows as 42, and a further report of 0.429 prints
        // nothing.
        const int percent = int(notification.userInfo.value(QStringLiteral("fractionCompleted")).toDouble() * 100);
        if (percent == lastPercent)
            return;
        lastPercent = percent;
        std::fprintf(stderr, "\r%s %3d%%", qPrintable(hrid), percent);
    });
    // Both observers are in place before the start, so even a notification posted during this call
    // is caught.
    recipe->downloadClass();
    // Written at once, so that a process killed mid-transfer still finds it at the next launch.
    center.post(QStringLiteral("UIApplicationDidEnterBackgroundNotification"));
    const bool idle = waitForIdle();
    center.removeObserver(&arrived);
    if (lastPercent >= 0)
        std::fputc('\n', stderr);
    if (!idle)
        return fail(QStringLiteral("the class of %1 did not download in time; it stays queued for the next run").arg(hrid));
    // Going idle only means the work ended, so arrival is checked separately, and unpacking after
    // that.
    if (!arrived)
        return fail(QStringLiteral("the class of %1 did not download; it stays queued for the next run").arg(hrid));
    if (!recipe->isDownloaded())
        return fail(QStringLiteral("the class package of %1 arrived but did not unpack").arg(hrid));
    return printJson(QJsonObject{{QStringLiteral("id"), hrid},
                                 {QStringLiteral("downloaded"), true},
                                 {QStringLiteral("path"), recipe->filesPath().value_or(QString())}});
}

int Cli::remove(const QStringList &arguments)
{
    if (arguments.size() != 1)
        return fail(QStringLiteral("usage: savorlane-cli remove HRID"));
    const QString hrid = arguments.first();
    const auto recipe = KTRecipe::byId(hrid);
    if (!recipe)
        return fail(QStringLiteral("no recipe \"%1\" in the catalogue (run sync first)").arg(hrid));
    recipe->removeFiles();
    // Success is judged by asking the recipe again, not by a result from the removal.
    if (recipe->isDownloaded())
        return fail(QStringLiteral("the files of %1 could not be removed").arg(hrid));
    return printJson(QJsonObject{{QStringLiteral("id"), hrid}, {QStringLiteral("downloaded"), false}});
}

int Cli::queue(const QStringList &arguments)
{
    if (!arguments.isEmpty())
        return fail(QStringLiteral("usage: savorlane-cli queue"));
    QJsonArray items;
    for (int index = 0; index < KTServerDataManager::queueCount(); ++index) {
        const auto item = KTServerDataManager::queueObjectAtIndex(index);
        const auto &recipe = item->recipe();
        // An item without a recipe, or whose recipe has no id, is still listed, with a null id.
        items.append(QJsonObject{{QStringLiteral("id"), recipe && recipe->hrid() ? QJsonValue(*recipe->hrid()) : QJsonValue()},
                                 {QStringLiteral("asset"), QLatin1String(assetName(item->asset()))},
                                 {QStringLiteral("status"), QLatin1String(statusName(item->status()))},
                                 {QStringLiteral("active"), item->_isActive()},
                                 {QStringLiteral("resumable"), item->hasResumeData()}});
    }
    return printJson(items);
}
