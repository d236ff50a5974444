/*
 * Reads from the disk how much room downloaded classes and partial files take, and removes them on
 * request. A measurement crosses threads: recipes and paths are gathered on the calling thread,
 * the folders are walked on a global queue, and the totals, the clean-up of vanished classes and
 * the report follow on the main queue. The removals work at once on the calling thread and then
 * post the change notification, so that a listener can measure again.
 */
#include "KTStorageUsage.h"

#include "KTServerDataManager.h"
#include "files/KTFileManager.h"
#include "model/KTRecipe.h"
#include "platform/KTDispatch.h"
#include "platform/KTDownloadSession.h"
#include "platform/KTFreeSpace.h"
#include "platform/KTNotificationCenter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSet>

#include <fts.h>
#include <sys/stat.h>

#include <utility>

const QString KTStorageUsage::kChangedNotification = QStringLiteral("onStorageChanged");

namespace {
// Inode numbers are unique only within one file system, so the device belongs to the identity.
struct Inode {
    dev_t device;
    ino_t number;
    bool operator==(const Inode &) const = default;
};

size_t qHash(const Inode &inode, size_t seed = 0)
{
    return qHashMulti(seed, quint64(inode.device), quint64(inode.number));
}

qint64 allocated(const struct stat &status)
{
    // st_blocks counts units of 512 bytes whatever the block size of the file system: 8 blocks are
    // 4096 bytes, even for a file holding one byte.
    return qint64(status.st_blocks) * 512;
}

QString partialFolder()
{
    return KTServerDataManager::bgSession().partialFolder();
}

// The regular files directly in `folder`.
QStringList filesIn(const QString &folder)
{
    QStringList paths;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        paths.append(dir.filePath(name));
    return paths;
}

void announceChange()
{
    KTNotificationCenter::defaultCenter().post(KTStorageUsage::kChangedNotification);
}
}

qint64 KTStorageUsage::diskUsage(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    char *roots[] = {const_cast<char *>(native.constData()), nullptr};
    // FTS_NOCHDIR keeps the walk from changing the working directory, which all threads of the
    // process share. FTS_PHYSICAL counts a symbolic link itself, not its target.
    FTS *tree = ::fts_open(roots, FTS_PHYSICAL | FTS_NOCHDIR, nullptr);
    if (!tree)
        return 0;
    qint64 total = 0;
    // Only entries with more than one name can be met twice.
    QSet<Inode> linked;
    while (FTSENT *entry = ::fts_read(tree)) {
        switch (entry->fts_info) {
        // FTS_DP is the second visit to a folder already counted on the way in. The others are
        // failures or entries without usable stat data; a missing root arrives as FTS_NS, which
        // gives 0.
        case FTS_DP:
        case FTS_DNR:
        case FTS_ERR:
        case FTS_NS:
        case FTS_NSOK:
            continue;
        default:
            break;
        }
        const struct stat &status = *entry->fts_statp;
        // Folders usually have several links too, but the walk counts each one once, so they need
        // no place in the set. A 4096-byte file with two names under `path` adds 4096, not 8192.
        if (status.st_nlink > 1 && !S_ISDIR(status.st_mode)) {
            const Inode inode{status.st_dev, status.st_ino};
            if (linked.contains(inode))
                continue;
            linked.insert(inode);
        }
        total += allocated(status);
    }
    ::fts_close(tree);
    return total;
}

void KTStorageUsage::measure(QObject *context, std::function<void(const KTStorageReport &report)> done)
{
    KTStorageReport listed;
    for (const auto &recipe : KTRecipe::downloadedRecipes()) {
        if (const auto path = recipe->filesPath())
            listed.classes.append({recipe, *path, 0});
    }
    const QString partial = partialFolder();
    const QString recipes = KTFileManager::recipesPath();
    // Remembered apart, because a QPointer is null both for a context never given and for one
    // destroyed since. Only the second suppresses `done`.
    const bool hasContext = context != nullptr;
    KTDispatch::globalAsync(KTDispatch::Priority::Default, [listed = std::move(listed), partial, recipes, hasContext,
                                                            context = QPointer(context), done = std::move(done)]() mutable {
        // -1 marks a folder that is not there, which a size of 0 could not tell from one that
        // takes no blocks.
        for (KTClassStorage &entry : listed.classes)
            entry.bytes = QFileInfo(entry.path).isDir() ? diskUsage(entry.path) : -1;
        for (const QString &file : filesIn(partial))
            listed.partialBytes += diskUsage(file);
        listed.freeBytes = KTFreeSpace::bytesAvailable(recipes);
        KTDispatch::mainAsync([report = std::move(listed), hasContext, context, done = std::move(done)]() mutable {
            QList<KTClassStorage> present;
            for (const KTClassStorage &entry : std::as_const(report.classes)) {
                // Looked at again on the main queue, since the folder may have appeared in the
                // meantime. Only a path still missing costs the class its mark; one that exists
                // now is just left out of this report.
                if (entry.bytes >= 0) {
                    present.append(entry);
                    report.classBytes += entry.bytes;
                } else if (!KTFileManager::pathExists(entry.path)) {
                    entry.recipe->removeFiles();
                }
            }
            report.classes = present;
            // Checked after the loop, so vanished classes lose their mark even when nobody waits
            // for the report.
            if (hasContext && !context)
                return;
            done(report);
        });
    });
}

void KTStorageUsage::removeClass(const std::shared_ptr<KTRecipe> &recipe)
{
    if (!recipe)
        return;
    recipe->removeFiles();
    announceChange();
}

void KTStorageUsage::removeAllClasses()
{
    for (const auto &recipe : KTRecipe::downloadedRecipes())
        recipe->removeFiles();
    // Posted once for the whole batch, not per class.
    announceChange();
}

void KTStorageUsage::removePartialFiles()
{
    // Paths are compared as text, so the session must spell its folder the same way in both calls.
    const QStringList inUse = KTServerDataManager::bgSession().partialFilesInUse();
    for (const QString &file : filesIn(partialFolder())) {
        if (!inUse.contains(file))
            QFile::remove(file);
    }
    announceChange();
}
