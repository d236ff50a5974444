/*
 * Derives the application's folders from one environment variable, or from the platform's standard
 * locations when it is empty. Paths are worked out on each call, and only ensurePrivateDir()
 * creates anything.
 */
#include "KTAppPaths.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {
const QString kAppName = QStringLiteral("Savorlane");

QString underRootOr(const QString &sub, QStandardPaths::StandardLocation location)
{
    const QString root = KTAppPaths::dataRoot();
    if (!root.isEmpty())
        return QDir(root).filePath(sub);
    return QDir(QStandardPaths::writableLocation(location)).filePath(kAppName);
}
}

QString KTAppPaths::dataRoot()
{
    const QString home = qEnvironmentVariable("SAVORLANE_HOME");
    // A relative value is resolved against the current directory: "data" set while in /tmp gives
    // /tmp/data.
    return home.isEmpty() ? QString() : QDir(home).absolutePath();
}

QString KTAppPaths::applicationSupport()
{
    return underRootOr(QStringLiteral("support"), QStandardPaths::GenericDataLocation);
}

QString KTAppPaths::caches()
{
    return underRootOr(QStringLiteral("caches"), QStandardPaths::GenericCacheLocation);
}

QString KTAppPaths::preferences()
{
    return underRootOr(QStringLiteral("preferences"), QStandardPaths::GenericConfigLocation);
}

bool KTAppPaths::ensurePrivateDir(const QString &path)
{
    QDir dir(path);
    if (dir.exists())
        return true;
    if (!QDir().mkpath(path))
        return false;
    // The execute permission is needed too, as a folder cannot be entered without it.
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
