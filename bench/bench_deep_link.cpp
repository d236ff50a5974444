// A recipe link opened two ways, offscreen, over a data root synced with a catalogue: handed to
// the running instance (the second process's start to the detail's first frame in the first
// one) beside a cold start with the link (process start to the detail's first frame). Both
// read the app's debug log line for the detail reaching the screen. Prints both medians and
// their ratio.
//   bench_deep_link [runs] [recipes]   (default 21 runs, a catalogue of 50 recipes)
#include "synced_catalogue.h"

#include "core/KTDataManager.h"
#include "model/KTRecipe.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
const QByteArray kFirstFrame = QByteArrayLiteral("first frame on screen");

// A launch of the app whose output is read until a line appears.
class Launch
{
public:
    Launch(const QProcessEnvironment &env, const QStringList &arguments)
    {
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        clock.start();
        process.start(QStringLiteral(SAVORLANE_APP), QStringList{QStringLiteral("--idiom"), QStringLiteral("phone")} + arguments);
    }
    ~Launch()
    {
        process.kill();
        process.waitForFinished(10000);
    }
    // Milliseconds from this launch's start until `text` appeared in `other`'s output (its own
    // by default); negative when it did not within 20 s.
    double until(const QByteArray &text, Launch *other = nullptr)
    {
        Launch &watched = other ? *other : *this;
        while (!watched.seen.contains(text)) {
            if (!watched.process.waitForReadyRead(20000))
                return -1;
            watched.seen += watched.process.readAll();
        }
        return clock.nsecsElapsed() / 1e6;
    }
    bool finished(int milliseconds) { return process.waitForFinished(milliseconds) && process.exitCode() == 0; }

private:
    QProcess process;
    QByteArray seen;
    QElapsedTimer clock;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const int runs = arguments.size() > 1 ? std::max(1, arguments.at(1).toInt()) : 21;
    const int recipes = arguments.size() > 2 ? std::max(1, arguments.at(2).toInt()) : 50;

    SyncedCatalogue catalogue(recipes);
    if (!catalogue.isReady()) {
        std::fprintf(stderr, "bench_deep_link: no synced catalogue: %s\n", qPrintable(catalogue.errorString()));
        return 1;
    }
    QProcessEnvironment env = catalogue.environment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("savorlane.app.debug=true\nsavorlane.screens.debug=true"));

    // One launch first, so that every measured one opens on the main screen.
    Launch(env, {QStringLiteral("--first-frame-exit")}).finished(20000);
    qputenv("SAVORLANE_HOME", catalogue.home().toLocal8Bit());
    KTDataManager::initialize();
    const auto week = KTRecipe::currentWeek();
    if (week.isEmpty() || !week.first()->hrid()) {
        std::fputs("bench_deep_link: the synced catalogue has no current week\n", stderr);
        return 1;
    }
    const QString hrid = *week.first()->hrid();
    const QString link = QStringLiteral("savorlane://recipe/") + hrid;
    const QByteArray detail = "recipe detail on screen: " + hrid.toUtf8();

    std::vector<double> handedOver, cold;
    for (int i = 0; i < runs; ++i) {
        {
            Launch running(env, {});
            if (running.until(kFirstFrame) < 0)
                break;
            // Let the launch's own sync and downloads settle, as in an instance left open.
            QThread::msleep(500);
            Launch later(env, {link});
            handedOver.push_back(later.until(detail, &running));
            if (!later.finished(5000))
                handedOver.back() = -1;
        }
        Launch fresh(env, {link});
        cold.push_back(fresh.until(detail));
    }
    const auto failed = [](const std::vector<double> &values) {
        return std::any_of(values.begin(), values.end(), [](double v) { return v < 0; });
    };
    if (int(handedOver.size()) != runs || int(cold.size()) != runs || failed(handedOver) || failed(cold)) {
        std::fputs("bench_deep_link: a run did not reach the detail\n", stderr);
        return 1;
    }
    const double handedOverMs = median(handedOver), coldMs = median(cold);
    std::printf("runs %d, catalogue of %d synced recipes\n"
                "link into the running instance (second process start -> detail's first frame) median %.1f ms\n"
                "cold start with the link (process start -> detail's first frame) median %.1f ms\n"
                "ratio %.2f\n",
                runs, recipes, handedOverMs, coldMs, handedOverMs / coldMs);
    return 0;
}
