#pragma once

#include <QString>
#include <QUrl>

// The application's one place for file-system work: its folder layout and thin,
// Boolean-answering file operations. Class methods over one shared instance.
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

    static bool pathExists(const QString &path);
    static bool urlExists(const QUrl &url);
    // True when something is already there (even a file); otherwise creates the folder.
    static bool ensureDirPath(const QString &path);

private:
    KTFileManager();
    static KTFileManager &shared();

    QString caches;
    QString downloads;
    QString recipes;
};
