/*
 * Opens addresses through QDesktopServices and answers whether a scheme has anywhere to go.
 * QDesktopServices cannot be asked which handlers are installed, so each one is mirrored in a
 * mutex-guarded set of lower-case schemes; canOpen looks there before it asks xdg-mime.
 */
#include "KTUrlOpener.h"

#include <QDesktopServices>
#include <QMutex>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>

namespace {
QMutex mutex;
QSet<QString> handledSchemes;

// The desktop's default application of a scheme, as xdg-utils keeps it.
bool desktopHandles(const QString &scheme)
{
    const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (query.isEmpty())
        return false;
    QProcess process;
    process.start(query, {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/") + scheme});
    // A command that cannot start, runs past five seconds, exits non-zero or prints only
    // whitespace counts as no application. The calling thread blocks meanwhile.
    return process.waitForFinished(5000) && process.exitCode() == 0 && !process.readAllStandardOutput().trimmed().isEmpty();
}
}

bool KTUrlOpener::open(const QUrl &url)
{
    return url.isValid() && !url.scheme().isEmpty() && QDesktopServices::openUrl(url);
}

void KTUrlOpener::setHandler(const QString &scheme, QObject *receiver, const char *method)
{
    QDesktopServices::setUrlHandler(scheme, receiver, method);
    const QMutexLocker lock(&mutex);
    handledSchemes.insert(scheme.toLower());
}

void KTUrlOpener::unsetHandler(const QString &scheme)
{
    QDesktopServices::unsetUrlHandler(scheme);
    const QMutexLocker lock(&mutex);
    handledSchemes.remove(scheme.toLower());
}

bool KTUrlOpener::canOpen(const QString &scheme)
{
    {
        // Released before the process runs, so a slow xdg-mime never holds up setHandler.
        const QMutexLocker lock(&mutex);
        if (handledSchemes.contains(scheme.toLower()))
            return true;
    }
    return desktopHandles(scheme.toLower());
}
