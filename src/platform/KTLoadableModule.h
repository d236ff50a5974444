#pragma once

#include <QFunctionPointer>
#include <QList>
#include <QString>
#include <QStringList>

// The app's own modules that are loaded on first use rather than linked, so that what they
// bring in stays out of the launch.
namespace KTLoadableModule {
// Loads `fileName` from the first place where it loads and has every one of `symbols`: next
// to the executable when installed, else `buildDirectory` (tests and development runs). The
// entry points in the order asked, or empty with `failure` saying why. The module stays
// loaded for the life of the process.
QList<QFunctionPointer> load(const QString &fileName, const QString &buildDirectory, const QStringList &symbols,
                             QString *failure);
}
