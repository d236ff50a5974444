#pragma once

#include "KTMediaComposition.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// The application's one place for file-system work: its folder layout and thin,
// Boolean-answering file operations. Class methods over one shared instance; every failure
// is a value (false, nothing or an empty list), never an exception. Each URL form works on
// the local path of a file URL; any other URL is a failure.
class KTFileManager
{
public:
    static KTFileManager *initialize();

    // Application support: the archive path, created when missing.
    static QString archivePath();
    static QString cachesPath();
    static QUrl cachesUrl();
    // Caches/"Downloads": temporary download targets.
    static QString downloadsPath();
    static QUrl downloadsUrl();
    // Application support/"Recipes": one folder per recipe.
    static QString recipesPath();
    static QUrl recipesUrl();

    // Anything is there, even a symbolic link that points nowhere.
    static bool pathExists(const QString &path);
    static bool urlExists(const QUrl &url);
    // True when something is already there (even a file); otherwise creates the folder.
    static bool ensureDirPath(const QString &path);
    static bool ensureDirUrl(const QUrl &url);
    static bool isDirPath(const QString &path);
    static bool isDirUrl(const QUrl &url);
    // Exists and is not a folder.
    static bool isFilePath(const QString &path);
    static bool isFileUrl(const QUrl &url);
    // The names in a folder, hidden ones included, sorted: empty when nothing is there,
    // nothing when it cannot be listed (a file, no permission).
    static std::optional<QStringList> listDirPath(const QString &path);
    static std::optional<QStringList> listDirUrl(const QUrl &url);

    // A bundled, read-only resource by relative name ("folder/base.ext") under ":/resources/".
    static std::optional<QString> resourcePath(const QString &name);
    static QUrl resourceUrl(const QString &name);

    // Removes a file, a symbolic link (never what it points to) or a whole folder; false when
    // nothing is there or removing fails.
    static bool removeItemAtPath(const QString &path);
    static bool removeItemAtUrl(const QUrl &url);
    // Marks the item for backup tools to leave out: the extended attribute
    // user.xdg.robots.backup = "false", and a CACHEDIR.TAG in a folder. False, with a log line,
    // when the item is missing or its file system keeps no user attributes.
    static bool addSkipBackupAttributeToItemAtURL(const QUrl &url);

    // Copies a file or folder. A file copied onto an existing folder lands inside it. An
    // existing target is replaced by MOVING the source into place (the source may be gone
    // afterwards); the target stays intact when that fails. Missing parents are created,
    // but nothing is created when the source is missing or unreadable.
    static bool copy(const QString &source, const QString &destination);
    static bool copy(const QUrl &source, const QUrl &destination);

    // Unpacks a zip archive into a folder next to what is already there, all or nothing:
    // on failure the destination folder is removed entirely, with what it held before.
    static bool unzipPath(const QString &archive, const QString &destination);
    static bool unzipUrl(const QUrl &archive, const QUrl &destination);

    static KTMediaComposition avCompositionFromVideoAtUrl(const QUrl &video, const QUrl &audio);

private:
    KTFileManager();
    static KTFileManager &shared();

    QString caches;
    QString downloads;
    QString recipes;
};
