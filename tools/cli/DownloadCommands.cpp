#include "CliSupport.h"

#include "model/KTRecipe.h"
#include "platform/KTNotificationCenter.h"
#include "server/KTQueueObject.h"
#include "server/KTServerDataManager.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cstdio>

namespace {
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
    const auto recipe = KTRecipe::byId(arguments.first());
    if (!recipe)
        return fail(QStringLiteral("no recipe \"%1\" in the catalogue (run sync first)").arg(arguments.first()));
    if (recipe->isDownloaded())
        return printJson(QJsonObject{{QStringLiteral("id"), arguments.first()}, {QStringLiteral("downloaded"), true}});

    bool arrived = false;
    auto &center = KTNotificationCenter::defaultCenter();
    int lastPercent = -1;
    center.addObserver(&arrived, QStringLiteral("onRecipeClassDownload"), recipe.get(), [&](const KTNotification &) { arrived = true; });
    center.addObserver(&arrived, QStringLiteral("onQueueObjectProgress"), nullptr, [&](const KTNotification &notification) {
        const auto item = KTServerDataManager::queueObjectForRecipe(recipe, KTQueueObject::ClassPackage);
        if (!item || notification.object != item.get())
            return;
        const int percent = int(notification.userInfo.value(QStringLiteral("fractionCompleted")).toDouble() * 100);
        if (percent == lastPercent)
            return;
        lastPercent = percent;
        std::fprintf(stderr, "\r%s %3d%%", qPrintable(arguments.first()), percent);
    });
    recipe->downloadClass();
    // Written at once, so that a process killed mid-transfer still finds it at the next launch.
    center.post(QStringLiteral("UIApplicationDidEnterBackgroundNotification"));
    const bool idle = waitForIdle();
    center.removeObserver(&arrived);
    std::fputc('\n', stderr);
    if (!arrived || !recipe->isDownloaded())
        return fail(idle ? QStringLiteral("the class did not download; it stays queued for the next launch")
                         : QStringLiteral("the download did not finish in time; it stays queued for the next launch"));
    return printJson(QJsonObject{{QStringLiteral("id"), arguments.first()},
                                 {QStringLiteral("downloaded"), true},
                                 {QStringLiteral("path"), recipe->filesPath().value_or(QString())}});
}

int Cli::queue(const QStringList &arguments)
{
    if (!arguments.isEmpty())
        return fail(QStringLiteral("usage: savorlane-cli queue"));
    QJsonArray items;
    for (int index = 0; index < KTServerDataManager::queueCount(); ++index) {
        const auto item = KTServerDataManager::queueObjectAtIndex(index);
        const auto &recipe = item->recipe();
        items.append(QJsonObject{{QStringLiteral("id"), recipe && recipe->hrid() ? QJsonValue(*recipe->hrid()) : QJsonValue()},
                                 {QStringLiteral("asset"), QLatin1String(assetName(item->asset()))},
                                 {QStringLiteral("status"), QLatin1String(statusName(item->status()))},
                                 {QStringLiteral("active"), item->_isActive()},
                                 {QStringLiteral("resumable"), item->hasResumeData()}});
    }
    return printJson(items);
}
