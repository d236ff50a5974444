// Resident memory at the main screen in library mode over a catalogue of 10,000 synced recipes,
// against the floor window showing a GridView of 10,000 names. Each side is its own process,
// measured the same time after its first frame; the sides alternate, which goes first turns
// by round, and the medians and their ratio are printed.
//   bench_main_memory [rounds] [recipes] [settle-ms]   (default 3, 10000, 2000)
// The app side is this program run again with --app-side: the application window with the
// main screen pushed, its menu's "class library" chosen, as a person would.
#include "resident_memory.h"
#include "synced_catalogue.h"

#include "SceneWindow.h"
#include "presentation/KTMainNavController.h"
#include "presentation/KTStoryboard.h"
#include "screens/KTMainMenuViewController.h"
#include "screens/KTMainViewController.h"
#include "server/KTServerDataManager.h"
#include "core/KTDataManager.h"
#include "search/KTSearchService.h"
#include "platform/KTIdiom.h"

#include <QGuiApplication>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>

#include <algorithm>
#include <cstdio>
#include <vector>

// The program plays two roles, chosen by its first argument: the parent builds one synced
// catalogue and starts a fresh child process for each figure, and the --app-side child opens the
// main screen and measures itself. Figures travel as text: residentOf picks the "rss-kb" line out
// of a child's standard output, main gathers the kilobytes of each side, and medianMb reduces them
// once the rounds are over. Both kinds of child run in the same environment, and one missing
// figure ends the whole run with exit code 1.
Q_IMPORT_QML_PLUGIN(SavorlanePlugin)

namespace {
int appSide(int argc, char **argv, int settleMs)
{
    QGuiApplication app(argc, argv);
    KTDataManager::initialize();
    KTServerDataManager::initialize();
    KTDeviceIdiom::set(KTIdiom::Phone);
    SceneWindow window(SceneWindow::kPhone);
    auto *main = qobject_cast<KTMainViewController *>(
        KTStoryboard::instantiate(*qmlEngine(window.navigation()), QStringLiteral("KTMainViewController")));
    if (!main)
        return 1;
    window.navigation()->pushViewController(main, false);
    // The main screen embeds its menu once its first frame is on screen.
    KTMainMenuViewController *menu = nullptr;
    if (!QTest::qWaitFor([&] { return (menu = main->findChild<KTMainMenuViewController *>()) != nullptr; }, 5000)) {
        std::fprintf(stderr, "bench_main_memory: the main menu did not show\n");
        return 1;
    }
    // The app opens the search index once its first frame is on screen; so does this side.
    const auto search = KTDataManager::searchService();
    if (search)
        search->open();
    menu->setSelectedIndexPath(KTIndexPath{0, KTMainMenuViewController::ClassLibrary});
    if (!QTest::qWaitFor([&] { return main->mode() == KTMainViewController::Library; }, 5000)) {
        std::fprintf(stderr, "bench_main_memory: the library did not show\n");
        return 1;
    }
    window.window()->grabWindow();
    if (search)
        search->waitForUpdates();
    QTest::qWait(settleMs);
    std::printf("library %lld recipes\nrss-kb %ld\n", static_cast<long long>(main->recipes().size()), residentKilobytes());
    return 0;
}

// The "rss-kb" a side prints; -1 when it printed none.
long residentOf(const QString &program, const QStringList &arguments, const QProcessEnvironment &env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    // The two minutes cover the child's start, its settle time and its exit, so settle-ms has to
    // stay well below them.
    process.waitForFinished(120000);
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        if (line.startsWith("library "))
            std::printf("  %s\n", line.constData());
        // The prefix is seven characters long, so "rss-kb 204800" gives 204800. Returning here
        // ends the reading, so the "library" line must be printed first to be echoed.
        if (line.startsWith("rss-kb "))
            return line.mid(7).toLong();
    }
    return -1;
}

// Sorts its own copy and needs at least one value. An even count takes the upper of the two middle
// values: 102400 and 204800 KB give 200 MB.
double medianMb(std::vector<long> values)
{
    std::sort(values.begin(), values.end());
    return double(values[values.size() / 2]) / 1024.0;
}
}

int main(int argc, char **argv)
{
    // Checked before any application object exists, because appSide makes its own QGuiApplication
    // and a process may hold only one.
    if (argc > 2 && qstrcmp(argv[1], "--app-side") == 0)
        return appSide(argc, argv, atoi(argv[2]));
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    // Text that isn't a number parses as 0 and is raised to 1, so the medians always have a value
    // to work on.
    const int rounds = arguments.size() > 1 ? std::max(1, arguments.at(1).toInt()) : 3;
    const int recipes = arguments.size() > 2 ? std::max(1, arguments.at(2).toInt()) : 10000;
    const int settleMs = arguments.size() > 3 ? std::max(0, arguments.at(3).toInt()) : 2000;

    SyncedCatalogue catalogue(recipes);
    if (!catalogue.isReady()) {
        std::fprintf(stderr, "bench_main_memory: no synced catalogue: %s\n", qPrintable(catalogue.errorString()));
        return 1;
    }
    QProcessEnvironment env = catalogue.environment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QString settle = QString::number(settleMs);
    std::vector<long> floor, main;
    for (int round = 0; round < rounds; ++round) {
        for (int side = 0; side < 2; ++side) {
            // Round 0 runs the main screen first (true == true); in round 1 side 0 gives true ==
            // false, so the floor goes first.
            const bool mainSide = (side == 0) == (round % 2 == 0);
            const long kb = mainSide ? residentOf(QCoreApplication::applicationFilePath(), {QStringLiteral("--app-side"), settle}, env)
                                     : residentOf(QStringLiteral(FLOOR_APP),
                                                  {QStringLiteral("--grid"), QString::number(recipes),
                                                   QStringLiteral("--rss-after-ms"), settle},
                                                  env);
            if (kb < 0) {
                std::fprintf(stderr, "bench_main_memory: the %s side printed no figure\n", mainSide ? "main screen" : "floor");
                return 1;
            }
            (mainSide ? main : floor).push_back(kb);
            std::printf("round %d %-11s %.1f MB\n", round + 1, mainSide ? "main screen" : "floor", double(kb) / 1024.0);
            std::fflush(stdout);
        }
    }
    const double floorMb = medianMb(floor), mainMb = medianMb(main);
    std::printf("%d synced recipes, %d rounds, measured %d ms after the first frame, platform %s\n"
                "floor (GridView of %d names) median %.1f MB\nmain screen (library) median %.1f MB\n"
                "ratio %.2f (goal <= 2.00)\n",
                recipes, rounds, settleMs, qPrintable(env.value(QStringLiteral("QT_QPA_PLATFORM"))), recipes, floorMb, mainMb,
                mainMb / floorMb);
    return 0;
}
