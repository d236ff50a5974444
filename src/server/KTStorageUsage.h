#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class KTRecipe;
class QObject;

// One downloaded class and the room its folder (package files, still and preview) takes.
struct KTClassStorage {
    std::shared_ptr<KTRecipe> recipe;
    QString path;
    qint64 bytes = 0;
};

// What the downloads take on the disk, read from the disk when it was made.
struct KTStorageReport {
    // In the order My Downloads lists them; only classes whose folder is there.
    QList<KTClassStorage> classes;
    qint64 classBytes = 0;
    // The download queue's partial files, counted apart from the classes.
    qint64 partialBytes = 0;
    // Free space of the classes' file system; -1 when it cannot be read.
    qint64 freeBytes = -1;
};

// Sizes and removes what downloads leave on the disk. Nothing is cached: every measure reads
// the folders again, so a class removed by another process or by hand is gone from the next one.
namespace KTStorageUsage {
// Posted (no object) on the main thread after one of the removals below.
extern const QString kChangedNotification;

// Bytes of allocated blocks under `path` as `du -s -B1` counts them: every entry once per inode,
// the folders themselves included, links not followed; 0 when nothing is there.
qint64 diskUsage(const QString &path);

// Measures on a global queue; `done` runs on the main queue, unless `context` is gone by then. A
// class marked downloaded whose folder has vanished loses the mark (the class's own removal,
// which counts a missing folder as removed) and is not listed.
void measure(QObject *context, std::function<void(const KTStorageReport &report)> done);

// The class's own removal: its folder, its downloaded mark; it can be downloaded again.
void removeClass(const std::shared_ptr<KTRecipe> &recipe);
void removeAllClasses();
// Deletes the partial files that no running transfer writes to. A paused or queued download
// whose file went starts again from its first byte when it resumes, as after any lost file.
void removePartialFiles();
}
