/*
 * Wraps Qt and POSIX file calls in functions that report failure by value, and creates the app's
 * folders when the shared instance is first built. `copy` builds a new target with `copyTree` or
 * replaces an existing one with `moveOver`, which rests on `renameOver`. The errno of a failed
 * rename decides the next step there, so no other system call may come in between. The URL forms
 * pass through `localPath`, which turns a URL that is not a local file into an empty path.
 */
#include "KTFileManager.h"

#include "KTZipArchive.h"
#include "platform/KTAppPaths.h"
#include "platform/KTLogging.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {
// Guards the creation of `instance`. The folder paths are set in the constructor and not changed
// later, so reading them needs no lock.
QMutex instanceLock;
KTFileManager *instance = nullptr;

QString localPath(const QUrl &url)
{
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

// A fresh hidden name in the same folder as `path`, so a rename from it never crosses file systems.
QString siblingTemp(const QString &path)
{
    // For /a/b.txt this gives /a/.b.txt.tmp- followed by 32 hexadecimal digits.
    const QFileInfo info(path);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".tmp-")
           + QUuid::createUuid().toString(QUuid::Id128);
}

bool copyLink(const QString &from, const QString &to)
{
    QByteArray target(4096, '\0');
    const ssize_t length = ::readlink(QFile::encodeName(from).constData(), target.data(), target.size());
    // readlink cuts a long target without an error, so a completely filled buffer may hold a
    // shortened path and is refused.
    if (length < 0 || length == target.size())
        return false;
    target.truncate(length);
    // The target text is copied unchanged, so a relative link resolves from its new folder
    // afterwards.
    return ::symlink(target.constData(), QFile::encodeName(to).constData()) == 0;
}

// Files keep their permissions; links are copied as links, never followed into.
bool copyTree(const QString &from, const QString &to)
{
    const QFileInfo info(from);
    // Tested before isDir, which follows links: a link to a folder would otherwise be copied as
    // that folder's content, and a link to a parent could recurse without end.
    if (info.isSymLink())
        return copyLink(from, to);
    if (!info.isDir())
        return QFile::copy(from, to);
    const auto names = KTFileManager::listDirPath(from);
    // Listing comes before mkdir, so a folder that cannot be read leaves nothing behind. mkdir
    // also fails when `to` already exists, so trees are not merged.
    if (!names || !QDir().mkdir(to))
        return false;
    // Stops at the first failure and leaves what was copied so far; both outside callers remove
    // the partial tree.
    return std::all_of(names->begin(), names->end(), [&](const QString &name) {
        return copyTree(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name);
    });
}

// One rename; where rename refuses the pair (a file and a folder, a folder that is not empty)
// the two are exchanged and the old target removed. False leaves the target as it was, with
// errno from the attempt.
bool renameOver(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::rename(source.constData(), target.constData()) == 0)
        return true;
    // Other errors, EXDEV among them, go back to the caller through errno.
    if (errno != EISDIR && errno != ENOTDIR && errno != ENOTEMPTY && errno != EEXIST)
        return false;
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_EXCHANGE) != 0)
        return false;
    // After the exchange `from` names the old target, so this deletes the replaced item and not
    // the new one. The move counts as done even if the removal fails.
    KTFileManager::removeItemAtPath(from);
    return true;
}

// Freedesktop's common attribute that backup tools read, and the cache directory tag that borg,
// restic and tar --exclude-caches honour in a folder.
const char kBackupAttribute[] = "user.xdg.robots.backup";
const QByteArray kCacheDirTagSignature = QByteArrayLiteral("Signature: 8a477f597d28d172789f06886806bc55");
const QByteArray kCacheDirTag = kCacheDirTagSignature
                                + QByteArrayLiteral("\n# This file is a cache directory tag created by Savorlane.\n"
                                                    "# For information about cache directory tags, see:\n"
                                                    "#\thttps://bford.info/cachedir/\n");

bool hasCacheDirTag(const QString &tagPath)
{
    QFile tag(tagPath);
    // Comparing the signature alone is enough, because the rest of a tag is free text. A tag
    // written by another program therefore counts too.
    return tag.open(QIODevice::ReadOnly) && tag.read(kCacheDirTagSignature.size()) == kCacheDirTagSignature;
}

// Marks an item for backup tools to leave out: the attribute, and in a folder the tag file too.
// Why it failed, or nothing.
std::optional<QString> excludeFromBackup(const QString &path)
{
    if (!KTFileManager::pathExists(path))
        return qt_error_string(ENOENT);
    // The length 5 leaves out the terminating zero of "false", and flags of 0 both create the
    // attribute and replace an older value.
    if (::setxattr(QFile::encodeName(path).constData(), kBackupAttribute, "false", 5, 0) != 0)
        return qt_error_string(errno);
    if (!KTFileManager::isDirPath(path))
        return std::nullopt;
    const QString tagPath = path + QStringLiteral("/CACHEDIR.TAG");
    if (hasCacheDirTag(tagPath))
        return std::nullopt;
    // QSaveFile puts the file in place on commit, so a failed write leaves no partial tag.
    QSaveFile tag(tagPath);
    if (!tag.open(QIODevice::WriteOnly) || tag.write(kCacheDirTag) != kCacheDirTag.size() || !tag.commit())
        return tag.errorString();
    return std::nullopt;
}

// Atomic on one file system; across file systems the source is first copied next to the target.
bool moveOver(const QString &source, const QString &target)
{
    if (renameOver(source, target))
        return true;
    if (errno != EXDEV)
        return false;
    // The copy is built under a hidden name, so the old target stays whole until a complete tree
    // is renamed over it. The source is removed after that, and a failed copy costs nothing but
    // the staged item.
    const QString staged = siblingTemp(target);
    if (!copyTree(source, staged) || !renameOver(staged, target)) {
        KTFileManager::removeItemAtPath(staged);
        return false;
    }
    KTFileManager::removeItemAtPath(source);
    return true;
}
}

// Members are initialized in the order the class declares them. `downloads` is built from
// `caches`, so `caches` must stay declared before it.
KTFileManager::KTFileManager()
    : caches(KTAppPaths::caches())
    , downloads(QDir(caches).filePath(QStringLiteral("Downloads")))
    , recipes(QDir(KTAppPaths::applicationSupport()).filePath(QStringLiteral("Recipes")))
{
    // The folders must exist before the next loop, since `excludeFromBackup` refuses a missing
    // path.
    for (const QString &folder : {caches, downloads, recipes})
        ensureDirPath(folder);
    // Downloads can be fetched again: kept out of backups, silently, as far as the file system allows.
    for (const QString &folder : {downloads, recipes})
        excludeFromBackup(folder);
}

KTFileManager *KTFileManager::initialize()
{
    // The constructor runs while this lock is held, and QMutex is not recursive. Calling `shared`
    // or a getter such as `cachesPath` from the constructor would therefore deadlock.
    QMutexLocker locker(&instanceLock);
    if (!instance)
        instance = new KTFileManager();
    return instance;
}

KTFileManager &KTFileManager::shared()
{
    return *initialize();
}

QString KTFileManager::archivePath()
{
    const QString path = KTAppPaths::applicationSupport();
    ensureDirPath(path);
    return path;
}

QString KTFileManager::cachesPath()
{
    return shared().caches;
}

QUrl KTFileManager::cachesUrl()
{
    return QUrl::fromLocalFile(cachesPath());
}

QString KTFileManager::downloadsPath()
{
    return shared().downloads;
}

QUrl KTFileManager::downloadsUrl()
{
    return QUrl::fromLocalFile(downloadsPath());
}

QString KTFileManager::recipesPath()
{
    return shared().recipes;
}

QUrl KTFileManager::recipesUrl()
{
    return QUrl::fromLocalFile(recipesPath());
}

bool KTFileManager::pathExists(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    // exists() follows links and is false for one that points nowhere, hence the second test.
    return info.exists() || info.isSymLink();
}

bool KTFileManager::urlExists(const QUrl &url)
{
    return pathExists(localPath(url));
}

bool KTFileManager::ensureDirPath(const QString &path)
{
    return pathExists(path) || (!path.isEmpty() && QDir().mkpath(path));
}

bool KTFileManager::ensureDirUrl(const QUrl &url)
{
    return ensureDirPath(localPath(url));
}

bool KTFileManager::isDirPath(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

bool KTFileManager::isDirUrl(const QUrl &url)
{
    return isDirPath(localPath(url));
}

bool KTFileManager::isFilePath(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

bool KTFileManager::isFileUrl(const QUrl &url)
{
    return isFilePath(localPath(url));
}

std::optional<QStringList> KTFileManager::listDirPath(const QString &path)
{
    if (path.isEmpty())
        return QStringList();
    // readdir, unlike QDir, tells "cannot list" apart from "empty".
    DIR *dir = ::opendir(QFile::encodeName(path).constData());
    if (!dir)
        return errno == ENOENT ? std::optional<QStringList>(QStringList()) : std::nullopt;
    QStringList names;
    // readdir returns null both at the end and on an error, and errno alone tells them apart. It
    // is cleared before each call because the work on the names may set it.
    errno = 0;
    while (const dirent *entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name != QLatin1String(".") && name != QLatin1String(".."))
            names.append(name);
        errno = 0;
    }
    // Read before closedir, which may change errno.
    const bool failed = errno != 0;
    ::closedir(dir);
    if (failed)
        return std::nullopt;
    names.sort();
    return names;
}

std::optional<QStringList> KTFileManager::listDirUrl(const QUrl &url)
{
    return listDirPath(localPath(url));
}

std::optional<QString> KTFileManager::resourcePath(const QString &name)
{
    // A name may not climb out of the resources folder into the rest of the bundle.
    const QString clean = QDir::cleanPath(name);
    // Inner dots are already resolved: "a/../b" became "b" and passes, while "a/../../b" became
    // "../b" and is refused.
    if (name.isEmpty() || QDir::isAbsolutePath(name) || clean == QLatin1String("..")
        || clean.startsWith(QLatin1String("../")))
        return std::nullopt;
    const QString path = QStringLiteral(":/resources/") + clean;
    return QFileInfo::exists(path) ? std::optional<QString>(path) : std::nullopt;
}

QUrl KTFileManager::resourceUrl(const QString &name)
{
    const auto path = resourcePath(name);
    if (!path)
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("qrc"));
    // Drops the leading colon, so ":/resources/a.txt" becomes "qrc:/resources/a.txt". Decoded mode
    // keeps a '%' in a name as a plain character.
    url.setPath(path->mid(1), QUrl::DecodedMode);
    return url;
}

bool KTFileManager::removeItemAtPath(const QString &path)
{
    if (!pathExists(path))
        return false;
    const QFileInfo info(path);
    // isDir is also true for a link to a folder. Without the link test, removeRecursively would
    // empty the folder behind the link.
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    return ::unlink(QFile::encodeName(path).constData()) == 0;
}

bool KTFileManager::removeItemAtUrl(const QUrl &url)
{
    return removeItemAtPath(localPath(url));
}

bool KTFileManager::addSkipBackupAttributeToItemAtURL(const QUrl &url)
{
    const std::optional<QString> reason = url.isLocalFile() ? excludeFromBackup(url.toLocalFile()) : QStringLiteral("Not a local file");
    // No value means success here; a value is the reason for the failure.
    if (!reason)
        return true;
    qCWarning(lcData, "Error excluding %s from backup %s", qUtf8Printable(url.fileName()), qUtf8Printable(*reason));
    return false;
}

bool KTFileManager::copy(const QString &source, const QString &destination)
{
    if (source.isEmpty() || destination.isEmpty())
        return false;
    const QFileInfo from(QDir::cleanPath(source));
    // exists() follows links, so a source link that points nowhere is refused.
    if (!from.exists() || !from.isReadable())
        return false;
    // Without cleaning, "/a/b/" would give "/a/b" as its parent, and the next step would create
    // the target itself as a folder.
    const QString to = QDir::cleanPath(destination);
    if (!ensureDirPath(QFileInfo(to).absolutePath()))
        return false;
    // The file x.txt copied to an existing folder /d becomes /d/x.txt. A folder copied onto an
    // existing folder replaces it and is not merged.
    const QString target = !from.isDir() && isDirPath(to) ? to + QLatin1Char('/') + from.fileName() : to;
    if (pathExists(target))
        return moveOver(from.filePath(), target);
    if (copyTree(from.filePath(), target))
        return true;
    // Never leave half a folder behind.
    removeItemAtPath(target);
    return false;
}

bool KTFileManager::copy(const QUrl &source, const QUrl &destination)
{
    return copy(localPath(source), localPath(destination));
}

bool KTFileManager::unzipPath(const QString &archive, const QString &destination)
{
    if (!ensureDirPath(destination))
        return false;
    QString error;
    if (KTZipArchive::unpack(archive, destination, &error))
        return true;
    qCWarning(lcData, "Unzipping %s failed: %s", qUtf8Printable(archive), qUtf8Printable(error));
    removeItemAtPath(destination);
    return false;
}

bool KTFileManager::unzipUrl(const QUrl &archive, const QUrl &destination)
{
    return unzipPath(localPath(archive), localPath(destination));
}

KTMediaComposition KTFileManager::avCompositionFromVideoAtUrl(const QUrl &video, const QUrl &audio)
{
    // Stores the two addresses and opens nothing; a bad source shows up when the composition is
    // exported.
    return KTMediaComposition{video, audio};
}
