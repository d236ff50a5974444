// The download side of a recipe: asking the queue for its still, its preview and its class
// package, and taking the finished files in.
#include "KTRecipe.h"

#include "platform/KTLocalNotification.h"
#include "platform/KTLogging.h"
#include "platform/KTNotificationCenter.h"
#include "server/KTFileManager.h"
#include "server/KTServerDataManager.h"

namespace {
enum AssetState { AllAssets = 0, ImageOnly = 1, Nothing = 2, LoopOnly = 3 };

std::shared_ptr<KTRecipe> shared(KTRecipe &recipe)
{
    return std::static_pointer_cast<KTRecipe>(recipe.shared_from_this());
}
}

void KTRecipe::downloadAssets()
{
    assetState = AllAssets;
    if (assetRequest())
        return;
    downloadImageAssets();
    downloadVideoAssets();
}

void KTRecipe::downloadImageAssets()
{
    requestAsset(KTQueueObject::Image, ImageOnly, imageFile());
}

void KTRecipe::downloadVideoAssets()
{
    requestAsset(KTQueueObject::Loop, LoopOnly, loopFile());
}

void KTRecipe::requestAsset(int asset, int state, const std::optional<QString> &file)
{
    if (assetState != AllAssets)
        assetState = state;
    if (assetRequest())
        return;
    if (file && KTFileManager::pathExists(*file))
        return;
    pendingAsset = KTServerDataManager::downloadRecipe(shared(*this), asset);
}

void KTRecipe::cancelDownloadAssets()
{
    if (const auto item = assetRequest())
        item->cancel();
    pendingAsset.reset();
}

void KTRecipe::downloadClass()
{
    if (classRecorded)
        return;
    classRecorded = true;
    pendingClass = KTServerDataManager::downloadRecipe(shared(*this), KTQueueObject::ClassPackage);
}

void KTRecipe::cancelDownloadClass()
{
    if (const auto item = classRequest())
        item->cancel();
    pendingClass.reset();
    classRecorded = false;
}

void KTRecipe::adoptQueueObject(const std::shared_ptr<KTQueueObject> &item)
{
    switch (item->asset()) {
    case KTQueueObject::ClassPackage:
        pendingClass = item;
        classRecorded = true;
        return;
    case KTQueueObject::Image:
        // Stills are asked for with their previews, which follow once the still has arrived.
        assetState = AllAssets;
        pendingAsset = item;
        return;
    case KTQueueObject::Loop:
        assetState = LoopOnly;
        pendingAsset = item;
        return;
    default: return;
    }
}

void KTRecipe::queueObject(KTQueueObject &, float)
{
}

void KTRecipe::queueObjectPause(KTQueueObject &)
{
}

void KTRecipe::queueObjectResume(KTQueueObject &)
{
}

void KTRecipe::queueObjectCancel(KTQueueObject &item)
{
    if (classRequest().get() == &item) {
        pendingClass.reset();
        classRecorded = false;
    }
    if (assetRequest().get() == &item)
        pendingAsset.reset();
}

void KTRecipe::queueObject(KTQueueObject &item, const KTDownloadResponse &, const QString &filePath, const KTDownloadError &)
{
    if (classRequest().get() == &item)
        return classArrived(filePath);
    if (assetRequest().get() == &item)
        assetArrived(item, filePath);
}

// A package that does not unpack forgets its request, so that the class can be asked for again.
void KTRecipe::classArrived(const QString &filePath)
{
    const auto keepAlive = shared_from_this();
    if (importZipFromPath(filePath)) {
        if (KTLocalNotification::applicationInBackground())
            KTLocalNotification::present(QStringLiteral("%1 Download Complete!").arg(name().value_or(QString())));
    } else {
        pendingClass.reset();
        classRecorded = false;
    }
    KTNotificationCenter::defaultCenter().post(QStringLiteral("onRecipeClassDownload"), this);
}

void KTRecipe::assetArrived(KTQueueObject &item, const QString &filePath)
{
    const auto keepAlive = shared_from_this();
    const auto folder = filesPath();
    const bool image = item.asset() == KTQueueObject::Image;
    if (item.asset() != KTQueueObject::Image && item.asset() != KTQueueObject::Loop) {
        qCWarning(lcData) << "ERROR unrecognized KTQueueObject asset... fix it";
    } else if (folder && KTFileManager::ensureDirPath(*folder)) {
        const QString target = *folder + (image ? QStringLiteral("/beauty.jpg") : QStringLiteral("/loop.mov"));
        if (KTFileManager::copy(filePath, target)) {
            _set(image ? QStringLiteral("imageFile") : QStringLiteral("loopFile"), target);
            save();
            KTNotificationCenter::defaultCenter().post(image ? QStringLiteral("onRecipeImageDownload")
                                                             : QStringLiteral("onRecipeLoopDownload"),
                                                       this);
        }
    }
    pendingAsset.reset();
    switch (assetState) {
    case LoopOnly: return downloadVideoAssets();
    case ImageOnly: return downloadImageAssets();
    case AllAssets: return downloadAssets();
    default: return;
    }
}
