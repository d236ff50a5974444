// Process start to first frame, offscreen: the Savorlane shell against a minimal Qt Quick
// window (the floor), alternating runs so both see the same machine. Prints the medians and
// their ratio, and how many shared libraries each one loads. Another build of the app (a copy
// kept from before a change) can be given to measure it in the same conditions.
//   bench_startup [runs] [app] [--synced N]   (default 15 of each, the app of this build)
// With --synced the app launches over a data root synced with a catalogue of N recipes, so its
// first frame is the main screen with the first menu's cards, and the floor shows a grid of N
// names.
#include "synced_catalogue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {
// Milliseconds from starting the process to its "first-frame-ms" line; negative on failure.
double timeToFirstFrame(const QString &program, const QStringList &arguments, const QProcessEnvironment &env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    double elapsed = -1;
    while (process.waitForReadyRead(20000)) {
        if (process.readAllStandardOutput().contains("first-frame-ms")) {
            elapsed = clock.nsecsElapsed() / 1e6;
            break;
        }
    }
    process.waitForFinished(20000);
    return elapsed;
}

// The shared libraries the dynamic loader maps for the program.
int libraryCount(const QString &program)
{
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {program});
    if (!ldd.waitForFinished(20000) || ldd.exitCode() != 0)
        return -1;
    return int(ldd.readAllStandardOutput().count("=>"));
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    const qsizetype syncedAt = arguments.indexOf(QStringLiteral("--synced"));
    const int synced = syncedAt > 0 ? std::max(1, arguments.value(syncedAt + 1).toInt()) : 0;
    if (syncedAt > 0)
        arguments.remove(syncedAt, std::min<qsizetype>(2, arguments.size() - syncedAt));
    const int runs = arguments.size() > 1 ? std::max(1, arguments.at(1).toInt()) : 15;

    QTemporaryDir home;
    std::unique_ptr<SyncedCatalogue> catalogue;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SAVORLANE_HOME"), home.path());
    QStringList floorArguments;
    if (synced > 0) {
        catalogue = std::make_unique<SyncedCatalogue>(synced);
        if (!catalogue->isReady()) {
            std::fprintf(stderr, "bench_startup: no synced catalogue: %s\n", qPrintable(catalogue->errorString()));
            return 1;
        }
        env = catalogue->environment();
        floorArguments = {QStringLiteral("--grid"), QString::number(synced)};
    }
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    const QString appPath = arguments.size() > 2 ? arguments.at(2) : QStringLiteral(SAVORLANE_APP);
    const QStringList appArguments{QStringLiteral("--first-frame-exit"), QStringLiteral("--idiom"), QStringLiteral("phone")};
    // One launch first, so the measured ones are all second launches that open the main screen.
    timeToFirstFrame(appPath, appArguments, env);

    std::vector<double> shell, floor;
    for (int i = 0; i < runs; ++i) {
        floor.push_back(timeToFirstFrame(QStringLiteral(FLOOR_APP), floorArguments, env));
        shell.push_back(timeToFirstFrame(appPath, appArguments, env));
    }
    if (std::count_if(shell.begin(), shell.end(), [](double v) { return v < 0; })
        || std::count_if(floor.begin(), floor.end(), [](double v) { return v < 0; })) {
        std::fprintf(stderr, "bench_startup: a run did not reach its first frame\n");
        return 1;
    }
    const double shellMs = median(shell), floorMs = median(floor);
    if (synced > 0)
        std::printf("catalogue of %d synced recipes; the floor shows a grid of %d names\n", synced, synced);
    std::printf("runs %d\nfloor (minimal Qt Quick window) median %.1f ms, %d shared libraries\n"
                "savorlane shell median %.1f ms, %d shared libraries (%s)\nratio %.2f (goal <= 1.30)\n",
                runs, floorMs, libraryCount(QStringLiteral(FLOOR_APP)), shellMs, libraryCount(appPath), qPrintable(appPath),
                shellMs / floorMs);
    return 0;
}
