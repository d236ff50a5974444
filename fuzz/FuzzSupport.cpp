#include "FuzzSupport.h"

#include "core/KTDataManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

void FuzzSupport::fail(const char *target, const QString &what)
{
    std::fprintf(stderr, "%s: %s\n", target, what.toUtf8().constData());
    std::fflush(stderr);
    std::abort();
}

void FuzzSupport::startApplication(const char *target)
{
    // One data root for the whole run, so each input meets what earlier ones left behind.
    static QTemporaryDir home(QDir::temp().filePath(QStringLiteral("savorlane-fuzz-XXXXXX")));
    if (!home.isValid())
        fail(target, QStringLiteral("cannot make a data root: ") + home.errorString());
    qputenv("SAVORLANE_HOME", QFile::encodeName(home.path()));
    // Keep the run away from the desktop's credential store.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    static int argc = 1;
    static QByteArray name(target);
    static char *argv[] = {name.data(), nullptr};
    // Never destroyed: the run ends in exit(), with queues and contexts still referring to it.
    new QCoreApplication(argc, argv);
    KTDataManager::initialize();
}
