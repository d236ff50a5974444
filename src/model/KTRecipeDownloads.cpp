// The download side of a recipe: asking the queue for its still, its preview and its class
// package, and taking the finished files in.
#include "KTRecipe.h"

#include "platform/KTLocalNotification.h"
#include "platform/KTLogging.h"
#include "platform/KTNotificationCenter.h"
#include "files/KTFileManager.h"

namespace {
using State = KTRecipe::AssetRequestState;

// Gives the queue an owning pointer to the recipe; shared_from_this() returns the base type, hence
// the cast down. The recipe must already be held by a shared_ptr, or shared_from_this() throws.
std::shared_ptr<KTRecipe> shared(KTRecipe &recipe)
{
    return std::static_pointer_cast<KTRecipe>(recipe.shared_from_this());
}

KTAssetDownloader &installedDownloader()
{
    static KTAssetDownloader downloader;
    return downloader;
}

std::shared_ptr<KTAssetRequest> download(KTRecipe &recipe, KTAssetKind asset)
{
    const KTAssetDownloader &downloader = installedDownloader();
    if (!downloader) {
        qCWarning(lcData) << "no download queue to fetch the files of" << recipe.hrid().value_or(QString());
        return nullptr;
    }
    return downloader(shared(recipe), asset);
}
}

void KTRecipe::setDownloader(KTAssetDownloader downloader)
{
    installedDownloader() = std::move(downloader);
}

// Relies on the single pendingAsset slot: with neither file on disk the still is requested first,
// and the call for the preview then returns early because that request is pending. assetArrived()
// calls back here once the still is stored, which skips it and asks for the preview.
void KTRecipe::downloadAssets()
{
    assetState = State::AllAssets;
    if (assetRequest())
        return;
    downloadImageAssets();
    downloadVideoAssets();
}

void KTRecipe::downloadImageAssets()
{
    requestAsset(KTAssetKind::Image, State::ImageOnly, imageFile());
}

void KTRecipe::downloadVideoAssets()
{
    requestAsset(KTAssetKind::Loop, State::LoopOnly, loopFile());
}

void KTRecipe::requestAsset(KTAssetKind asset, AssetRequestState state, const std::optional<QString> &file)
{
    // AllAssets is sticky: asking for just the still or the loop must not narrow a wider request,
    // or the chain in assetArrived() would stop early.
    if (assetState != State::AllAssets)
        assetState = state;
    if (assetRequest())
        return;
    // A stored path alone does not count; if the file has gone from the disk, it is fetched again.
    if (file && KTFileManager::pathExists(*file))
        return;
    pendingAsset = download(*this, asset);
}

void KTRecipe::cancelDownloadAssets()
{
    if (const auto item = assetRequest())
        item->cancel();
    pendingAsset.reset();
}

void KTRecipe::downloadClass()
{
    // The flag stays set after a successful import, so a second call does nothing until a cancel
    // or a failed import clears it.
    if (classRecorded)
        return;
    classRecorded = true;
    pendingClass = download(*this, KTAssetKind::ClassPackage);
}

void KTRecipe::cancelDownloadClass()
{
    if (const auto item = classRequest())
        item->cancel();
    pendingClass.reset();
    classRecorded = false;
}

void KTRecipe::adoptQueueObject(const std::shared_ptr<KTAssetRequest> &item)
{
    switch (item->asset()) {
    case KTAssetKind::ClassPackage:
        pendingClass = item;
        classRecorded = true;
        return;
    case KTAssetKind::Image:
        // Stills are asked for with their previews, which follow once the still has arrived.
        assetState = State::AllAssets;
        pendingAsset = item;
        return;
    case KTAssetKind::Loop:
        assetState = State::LoopOnly;
        pendingAsset = item;
        return;
    default: return;
    }
}

void KTRecipe::queueObject(KTAssetRequest &, float)
{
}

void KTRecipe::queueObjectPause(KTAssetRequest &)
{
}

void KTRecipe::queueObjectResume(KTAssetRequest &)
{
}

void KTRecipe::queueObjectCancel(KTAssetRequest &item)
{
    if (classRequest().get() == &item) {
        pendingClass.reset();
        classRecorded = false;
    }
    if (assetRequest().get() == &item)
        pendingAsset.reset();
}

// Items are matched by address: a finished one counts only while it is still one of the two
// pending requests, and the file of a cancelled or replaced one is ignored.
void KTRecipe::queueObject(KTAssetRequest &item, const KTDownloadResponse &, const QString &filePath, const KTDownloadError &)
{
    if (classRequest().get() == &item)
        return classArrived(filePath);
    if (assetRequest().get() == &item)
        assetArrived(item, filePath);
}

// A package that does not unpack forgets its request, so that the class can be asked for again.
void KTRecipe::classArrived(const QString &filePath)
{
    // Holds the recipe until the end, even if an observer of the notification drops the last other
    // reference.
    const auto keepAlive = shared_from_this();
    if (importZipFromPath(filePath)) {
        if (KTLocalNotification::applicationInBackground())
            KTLocalNotification::present(QStringLiteral("%1 Download Complete!").arg(name().value_or(QString())));
    } else {
        pendingClass.reset();
        classRecorded = false;
    }
    // Posted after a failed import as well, so an observer has to look at the recipe to learn the
    // outcome.
    KTNotificationCenter::defaultCenter().post(QStringLiteral("onRecipeClassDownload"), this);
}

void KTRecipe::assetArrived(KTAssetRequest &item, const QString &filePath)
{
    const auto keepAlive = shared_from_this();
    const auto folder = filesPath();
    const bool image = item.asset() == KTAssetKind::Image;
    if (item.asset() != KTAssetKind::Image && item.asset() != KTAssetKind::Loop) {
        qCWarning(lcData) << "ERROR unrecognized KTQueueObject asset... fix it";
    } else if (folder && KTFileManager::ensureDirPath(*folder)) {
        const QString target = *folder + (image ? QStringLiteral("/beauty.jpg") : QStringLiteral("/loop.mov"));
        if (KTFileManager::copy(filePath, target)) {
            set(image ? Attribute::imageFile : Attribute::loopFile, target);
            save();
            KTNotificationCenter::defaultCenter().post(image ? QStringLiteral("onRecipeImageDownload")
                                                             : QStringLiteral("onRecipeLoopDownload"),
                                                       this);
        }
    }
    // Has to be cleared before the switch: requestAsset() returns at once while a request is
    // pending, so the next file would not be asked for. Under AllAssets the still's arrival leads
    // on to the loop, and the loop's arrival finds both files on disk and ends the chain.
    pendingAsset.reset();
    switch (assetState) {
    case State::LoopOnly: return downloadVideoAssets();
    case State::ImageOnly: return downloadImageAssets();
    case State::AllAssets: return downloadAssets();
    default: return;
    }
}
