/*
 * Tries to load a library from one folder after another and returns its entry points from the
 * first folder that offers the complete set.
 */
#include "KTLoadableModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

QList<QFunctionPointer> KTLoadableModule::load(const QString &fileName, const QString &buildDirectory,
                                               const QStringList &symbols, QString *failure)
{
    QStringList places;
    // The executable's folder is known only through an application object; without one, just the
    // build directory is tried.
    if (QCoreApplication::instance())
        places << QCoreApplication::applicationDirPath();
    places << buildDirectory;
    QString lastFailure;
    for (const QString &place : places) {
        // Destroying a QLibrary does not unload it, so the returned pointers outlive this local
        // object.
        QLibrary module(QDir(place).filePath(fileName));
        if (!module.load()) {
            lastFailure = module.errorString();
            continue;
        }
        QList<QFunctionPointer> entries;
        for (const QString &symbol : symbols) {
            if (QFunctionPointer entry = module.resolve(symbol.toLatin1().constData()))
                entries << entry;
        }
        // Callers match entries to `symbols` by position, and a skipped symbol would shift those
        // after it; a partial set is therefore refused.
        if (entries.size() == symbols.size())
            return entries;
        lastFailure = fileName + QStringLiteral(" has not every entry point");
    }
    if (failure)
        *failure = QStringLiteral("cannot load ") + fileName + QStringLiteral(": ") + lastFailure;
    return {};
}
