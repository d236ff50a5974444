#include "KTTourLauncher.h"

#include "KTTour.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <sys/prctl.h>

#include <csignal>
#include <cstdio>

namespace {
// An idiom's run takes about half a minute, a few times that on a loaded machine; one that
// outlasts this is stuck (in its exit, say) and is stopped rather than left to hold the tour.
constexpr int idiomDeadlineMs = 200000;

// A stuck idiom's run says where each of its threads stands before it is stopped, so that the
// hang can be traced from the tour's output; nothing when no debugger is installed.
void printStacks(qint64 pid)
{
    const QString debugger = QStandardPaths::findExecutable(QStringLiteral("gdb"));
    if (debugger.isEmpty() || pid <= 0)
        return;
    QProcess gdb;
    gdb.setProcessChannelMode(QProcess::ForwardedChannels);
    gdb.start(debugger, {QStringLiteral("-nx"), QStringLiteral("-batch"), QStringLiteral("-p"), QString::number(pid),
                         QStringLiteral("-ex"), QStringLiteral("thread apply all bt")});
    if (!gdb.waitForFinished(60000))
        gdb.kill();
    gdb.waitForFinished();
}

bool makeFolder(const QString &folder)
{
    if (QDir().mkpath(folder))
        return true;
    std::fprintf(stderr, "savorlane: cannot make the tour folder %s\n", qPrintable(folder));
    return false;
}

bool startService(KTTourService &service)
{
    QString problem;
    if (service.start(&problem))
        return true;
    std::fprintf(stderr, "savorlane: %s\n", qPrintable(problem));
    return false;
}
}

KTTourLauncher::KTTourLauncher(const QString &folder, const QString &idiomName)
    : folder(folder)
    , idiomName(idiomName)
{
}

bool KTTourLauncher::prepare()
{
    if (!makeFolder(folder))
        return false;
    if (!dataRoot.isValid()) {
        std::fprintf(stderr, "savorlane: cannot make a data root for the tour: %s\n", qPrintable(dataRoot.errorString()));
        return false;
    }
    // The directory is removed when this launcher is destroyed, so the launcher has to outlive the
    // app's use of it.
    qputenv("SAVORLANE_HOME", QFile::encodeName(dataRoot.path()));
    return startService(service);
}

bool KTTourLauncher::run(QQuickWindow &window, KTMainNavController &navigation)
{
    return KTTour(window, navigation, folder, idiomName).run();
}

int KTTourLauncher::runBoth(const QString &folder)
{
    if (!makeFolder(folder))
        return 1;
    KTTourService service;
    if (!startService(service))
        return 1;
    int status = 0;
    for (const char *idiom : {"phone", "tablet"}) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--tour"), folder, QStringLiteral("--idiom"), QString::fromLatin1(idiom)});
        if (!child.waitForFinished(idiomDeadlineMs)) {
            std::fprintf(stderr, "savorlane: the %s tour did not end within %d s; its threads:\n", idiom, idiomDeadlineMs / 1000);
            std::fflush(stderr);
            printStacks(child.processId());
            std::fprintf(stderr, "savorlane: the %s tour stopped\n", idiom);
            child.kill();
            child.waitForFinished();
            status = 1;
            continue;
        }
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            std::fprintf(stderr, "savorlane: the %s tour %s %d\n", idiom,
                         child.exitStatus() == QProcess::NormalExit ? "ended with exit code" : "crashed with signal", child.exitCode());
            status = 1;
        }
    }
    return status;
}
