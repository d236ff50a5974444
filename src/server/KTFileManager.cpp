/*
 * Fixes the application's folder layout and answers simple questions about paths. The first
 * request for a caches, downloads or recipes folder creates the single instance, whose constructor
 * works out the paths and makes the folders. Later calls return the stored paths.
 */
#include "KTFileManager.h"

#include "platform/KTAppPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>

namespace {
// Covers both the test and the creation, so threads arriving together get one instance; it is kept
// until the process ends.
QMutex instanceLock;
KTFileManager *instance = nullptr;
}

// downloads is built from caches, so caches must stay declared before it.
KTFileManager::KTFileManager()
    : caches(KTAppPaths::caches())
    , downloads(QDir(caches).filePath(QStringLiteral("Downloads")))
    , recipes(QDir(KTAppPaths::applicationSupport()).filePath(QStringLiteral("Recipes")))
{
    // Nothing on this platform backs these folders up, so there is no exclusion flag to set.
    for (const QString &folder : {caches, downloads, recipes})
        ensureDirPath(folder);
}

KTFileManager *KTFileManager::initialize()
{
    QMutexLocker locker(&instanceLock);
    if (!instance)
        instance = new KTFileManager();
    return instance;
}

KTFileManager &KTFileManager::shared()
{
    return *initialize();
}

// Works without the instance and checks the folder on each call.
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
    return !path.isEmpty() && QFileInfo::exists(path);
}

// A URL that is not a local file counts as absent.
bool KTFileManager::urlExists(const QUrl &url)
{
    return url.isLocalFile() && pathExists(url.toLocalFile());
}

bool KTFileManager::ensureDirPath(const QString &path)
{
    return pathExists(path) || QDir().mkpath(path);
}
