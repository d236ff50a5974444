// The download queue of KTServerDataManager: the lists, the transfer limits, the active class
// package, and the queue file kept across a restart.
#include "KTDownloadQueue.h"

#include "files/KTFileManager.h"
#include "KTQueueObject.h"
#include "model/KTRecipe.h"
#include "platform/KTDispatch.h"
#include "platform/KTKeyedArchive.h"
#include "platform/KTNotificationCenter.h"

#include <QCborArray>
#include <QCborValue>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <atomic>

namespace {
// Compared with the number of images now downloading: with five under way a sixth may start, a
// seventh may not.
constexpr int kMaxImageTransfers = 6;
constexpr int kMaxLoopTransfers = 3;
// Given to the archiver and again to KTKeyedUnarchiver::open, so writing and reading must use the
// same name.
const QString kQueueArchiveClass = QStringLiteral("KTDownloadQueue");
const QString kQueueFileName = QStringLiteral("download_queue.dat");
const QString kClassesQueueUpdate = QStringLiteral("onClassesQueueUpdate");

using Item = KTServerDataManager::Item;

// Kept outside DownloadQueue, so a hold can be set before createDownloads and outlasts
// stopDownloads.
std::atomic<bool> downloadsHeld{false};

void removeItem(QList<Item> &list, const Item &item)
{
    list.removeIf([&item](const Item &candidate) { return candidate == item; });
}
}


// Defined here, where DownloadQueue is a complete type and can be deleted.
KTServerDataManager::~KTServerDataManager() = default;

// Must run before the methods that read or change the lists, as they dereference downloads without
// a check.
void KTServerDataManager::createDownloads()
{
    downloads = std::make_unique<DownloadQueue>(QDir(KTFileManager::downloadsPath()).filePath(QStringLiteral("partial")));
}

// Transfers stop with the queue; what was queued is kept only by a queue file written before.
void KTServerDataManager::stopDownloads()
{
    if (!downloads)
        return;
    // The observer goes first: its callback reads downloads->queue, which is gone after the reset
    // below.
    KTNotificationCenter::defaultCenter().removeObserver(this);
    downloads->session.invalidateAndCancel();
    downloads.reset();
}

KTDownloadSession &KTServerDataManager::bgSession()
{
    return shared().downloads->session;
}

QString KTServerDataManager::queueFilePath()
{
    return QDir(KTFileManager::archivePath()).filePath(kQueueFileName);
}

// Null means the kind has no list of its own; callers then turn to misc, or count nothing.
QList<Item> *KTServerDataManager::_queueForAsset(KTAssetKind asset)
{
    DownloadQueue &downloads = *shared().downloads;
    switch (asset) {
    case KTQueueObject::Image: return &downloads.images;
    case KTQueueObject::Loop: return &downloads.loops;
    case KTQueueObject::ClassPackage: return &downloads.classes;
    default: return nullptr;
    }
}

void KTServerDataManager::_sendUpdateNotification(KTAssetKind asset)
{
    if (asset == KTQueueObject::ClassPackage)
        KTNotificationCenter::defaultCenter().post(kClassesQueueUpdate, &shared());
}

// Asking again for the same recipe and kind returns the item already queued and resumes it, so no
// second entry appears.
Item KTServerDataManager::downloadRecipe(const std::shared_ptr<KTRecipe> &recipe, KTAssetKind asset)
{
    Item item = queueObjectForRecipe(recipe, asset);
    if (!item) {
        item = KTQueueObject::initWithRecipe(recipe, asset);
        shared().downloads->queue.append(item);
        if (QList<Item> *list = _queueForAsset(asset))
            list->append(item);
        else
            shared().downloads->misc.append(item);
        _sendUpdateNotification(asset);
        // One class package at a time: with none active, the new one becomes the active one.
        if (asset == KTQueueObject::ClassPackage && !shared().downloads->active) {
            // active() resumes the item itself, hence the early return.
            active(item);
            return item;
        }
    }
    item->resume();
    return item;
}

int KTServerDataManager::queueCount()
{
    return int(shared().downloads->queue.size());
}

int KTServerDataManager::queueCount(KTAssetKind asset)
{
    const QList<Item> *list = _queueForAsset(asset);
    return list ? int(list->size()) : 0;
}

// An index out of range gives an empty Item.
Item KTServerDataManager::queueObjectAtIndex(qsizetype index)
{
    return shared().downloads->queue.value(index);
}

Item KTServerDataManager::queueObjectAtIndex(qsizetype index, KTAssetKind asset)
{
    const QList<Item> *list = _queueForAsset(asset);
    return list ? list->value(index) : nullptr;
}

// Searches from the back, so the match queued last wins. Recipes are compared as pointers: another
// object describing the same recipe does not match.
Item KTServerDataManager::queueObjectForRecipe(const std::shared_ptr<KTRecipe> &recipe, KTAssetKind asset)
{
    const QList<Item> &queue = shared().downloads->queue;
    for (auto it = queue.crbegin(); it != queue.crend(); ++it) {
        if ((*it)->recipe() == recipe && (*it)->asset() == asset)
            return *it;
    }
    return nullptr;
}

QList<Item> KTServerDataManager::queue() const
{
    return downloads->queue;
}

Item KTServerDataManager::active()
{
    return shared().downloads->active;
}

// Makes a class package the active one and moves it to the front of both lists: with classes A, B,
// C, choosing C gives C, A, B. An empty item only pauses the previous package and clears the slot;
// items of other kinds are ignored.
void KTServerDataManager::active(const Item &item)
{
    if (item && item->asset() != KTQueueObject::ClassPackage)
        return;
    DownloadQueue &downloads = *shared().downloads;
    if (const Item previous = downloads.active)
        previous->pause();
    // Set before the resume below, because shouldResumeQueueObject refuses a class package while
    // another one is active.
    downloads.active = item;
    if (!item)
        return;
    removeItem(downloads.queue, item);
    downloads.queue.prepend(item);
    removeItem(downloads.classes, item);
    downloads.classes.prepend(item);
    item->resume();
    _sendUpdateNotification(item->asset());
}

// The local Item holds its own reference, so the object outlives any change cancel makes to the
// active slot.
void KTServerDataManager::cancelActive()
{
    if (const Item item = active())
        item->cancel();
}

void KTServerDataManager::pauseActive()
{
    if (const Item item = active())
        item->pause();
}

void KTServerDataManager::resumeActive()
{
    if (const Item item = active())
        item->resume();
}

// Acts by status: an item not yet cancelled is only told to cancel, while one already cancelled is
// taken out of the lists.
void KTServerDataManager::cancelQueueObject(const Item &item)
{
    if (item->status() != KTQueueObject::Cancelled)
        return item->cancel();
    takeOut(item);
    // Runs after takeOut so that the limits are judged without this item; when it was the last
    // image, loops may now start.
    shared()._processQueue();
    _sendUpdateNotification(item->asset());
}

// Acts by status like cancelQueueObject: the item is told to pause, or, when already paused, the
// indicator is switched off if it is the active package.
void KTServerDataManager::pauseQueueObject(const Item &item)
{
    if (item->status() != KTQueueObject::Paused)
        return item->pause();
    if (item == active())
        shared().downloads->activityIndicatorVisible = false;
}

void KTServerDataManager::resumeQueueObject(const Item &item)
{
    if (item->status() != KTQueueObject::Downloading)
        return item->resume();
    _sendUpdateNotification(item->asset());
    DownloadQueue &downloads = *shared().downloads;
    // Visible with an active package or when the queue holds anything besides class packages:
    // three queued with two packages shows it, two queued with two packages and none active does
    // not.
    downloads.activityIndicatorVisible = downloads.active || downloads.queue.size() != downloads.classes.size();
}

bool KTServerDataManager::networkActivityIndicatorVisible()
{
    return shared().downloads->activityIndicatorVisible;
}

// Out of the queue and of its kind's list (the misc list for other kinds).
void KTServerDataManager::takeOut(const Item &item)
{
    DownloadQueue &downloads = *shared().downloads;
    removeItem(downloads.queue, item);
    if (QList<Item> *list = _queueForAsset(item->asset()))
        removeItem(*list, item);
    else
        removeItem(downloads.misc, item);
}

// Taking the item out first means classes.value(0) is its successor: with A, B and A active, B
// takes over. With A alone the value is empty, and active() clears the slot.
void KTServerDataManager::removeQueueObject(const Item &item)
{
    DownloadQueue &downloads = *shared().downloads;
    takeOut(item);
    shared()._processQueue();
    // The next class package becomes active; pausing the finished one, which has no transfer
    // any more, only changes its own status.
    if (item == downloads.active)
        active(downloads.classes.value(0));
    _sendUpdateNotification(item->asset());
}

// Only sets the flag that shouldResumeQueueObject reads; it neither pauses running transfers nor
// resumes waiting ones.
void KTServerDataManager::holdDownloads(bool held)
{
    downloadsHeld = held;
}

// Decides whether an item may transfer now. A hold refuses every kind; kinds without a case below
// have no limit.
bool KTServerDataManager::shouldResumeQueueObject(const KTQueueObject &item)
{
    if (downloadsHeld)
        return false;
    switch (item.asset()) {
    case KTQueueObject::Image: return _numDownloadingInQueue(KTQueueObject::Image) < kMaxImageTransfers;
    case KTQueueObject::Loop:
        // Loops wait until the image list is empty, not just idle, so even a paused image holds
        // them back.
        return shared().downloads->images.isEmpty() && _numDownloadingInQueue(KTQueueObject::Loop) < kMaxLoopTransfers;
    case KTQueueObject::ClassPackage: {
        const Item current = active();
        // Without an active package any class package may go; otherwise only the active object
        // itself, compared by address.
        return !current || current.get() == &item;
    }
    default: return true;
    }
}

int KTServerDataManager::_numDownloadingInQueue(KTAssetKind asset)
{
    const QList<Item> *list = _queueForAsset(asset);
    if (!list)
        return 0;
    return int(std::count_if(list->cbegin(), list->cend(), [](const Item &item) { return item->isDownloading(); }));
}

// Offers a resume to the images and then the loops; class packages and misc items are not touched.
// The loops are copied after the image pass, so they reflect what it changed.
void KTServerDataManager::_processQueue()
{
    // Copies: a resume may end at once (a cancel for a vanished recipe) and change the lists.
    for (const Item &item : QList<Item>(downloads->images))
        item->resume();
    for (const Item &item : QList<Item>(downloads->loops))
        item->resume();
}

void KTServerDataManager::onApplicationBackgrounding(const KTNotification &)
{
    // Only the main list is stored, in queue order; restoreQueue rebuilds the lists by kind from
    // each item's asset.
    QCborArray items;
    for (const Item &item : downloads->queue)
        items.append(item->encode());
    KTKeyedArchiver archiver(kQueueArchiveClass);
    archiver.encodeData(QStringLiteral("queue"), QCborValue(items).toCbor());
    // Written whole or not at all; a failure only loses the queue of this session.
    QSaveFile file(queueFilePath());
    if (file.open(QIODevice::WriteOnly) && file.write(archiver.encodedData()) >= 0)
        file.commit();
}

void KTServerDataManager::restoreQueue()
{
    const QString path = queueFilePath();
    QFile file(path);
    // A missing or unreadable file gives empty bytes, which lead to an empty queue below.
    const QByteArray archive = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    file.close();
    // Removed before decoding, so a queue is not restored a second time at a later start, even if
    // its contents cannot be read.
    QFile::remove(path);

    QList<Item> restored;
    if (const auto unarchiver = KTKeyedUnarchiver::open(archive, kQueueArchiveClass)) {
        const QCborValue items = QCborValue::fromCbor(unarchiver->decodeData(QStringLiteral("queue")).value_or(QByteArray()));
        for (const QCborValue &encoded : items.toArray()) {
            // An entry that does not decode is skipped, and the rest are still restored.
            if (Item item = KTQueueObject::decode(encoded.toByteArray()))
                restored.append(item);
        }
    }
    KTNotificationCenter::defaultCenter().addObserver(this, QStringLiteral("UIApplicationDidEnterBackgroundNotification"),
                                                      nullptr, [this](const KTNotification &notification) {
                                                          onApplicationBackgrounding(notification);
                                                      });
    // Replaces whatever the queue held. The loop walks restored instead, because active() reorders
    // downloads->queue on the way.
    downloads->queue = restored;
    for (const Item &item : restored) {
        item->resetAfterRestore();
        if (item->recipe())
            item->recipe()->adoptQueueObject(item);
        if (item->asset() == KTQueueObject::ClassPackage) {
            downloads->classes.append(item);
            // The first class package met becomes active. As active() puts its package at the
            // front of the queue, this is normally the one that was active when the file was
            // written.
            if (!downloads->active)
                active(item);
            // The active package was resumed by active(); later ones wait in the list for their
            // turn.
            continue;
        }
        if (QList<Item> *list = _queueForAsset(item->asset()))
            list->append(item);
        else
            downloads->misc.append(item);
        item->resume();
    }
}
