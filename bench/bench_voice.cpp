// Voice commands in the class player, over the sample catalogue's 6-step class downloaded from
// the development service through the app's own queue:
//  - command latency: spoken "Savorlane next" and "Savorlane back" (espeak-ng voices en-us, en
//    and en-gb-x-rp at 120, 160 and 200 words a minute, through sox) fed in real time, from the
//    end of the command word in the audio (known from the file) to the player's step change;
//  - recognizer CPU: the process's CPU time over the same wall time while the class plays, with
//    voice listening (to a real-time feed of the class's narrations, standing in for a
//    microphone beside the speaker) and without, as % of one core; the two take turns.
// Prints medians, 95th percentiles and the difference. Run:
//   QT_QPA_PLATFORM=offscreen build/bench/bench_voice [rounds] [seconds]
// (default 2 rounds of the latency set and 3 turns of 10 s a side).
#include "percentile.h"
#include "sample_class.h"
#include "spin_until.h"

#include "DevServer.h"
#include "SampleCatalogueImport.h"
#include "SceneWindow.h"
#include "SpokenAudio.h"
#include "core/KTDataManager.h"
#include "files/KTFileManager.h"
#include "model/KTRecipe.h"
#include "model/KTRecipeStep.h"
#include "platform/KTDeviceOrientation.h"
#include "platform/KTIdiom.h"
#include "presentation/KTMainNavController.h"
#include "presentation/KTStoryboard.h"
#include "screens/KTRecipeClassViewController.h"
#include "server/KTServerDataManager.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQml/QQmlExtensionPlugin>

#include <cstdio>
#include <ctime>
#include <vector>

Q_IMPORT_QML_PLUGIN(SavorlanePlugin)

namespace {
const QString kClass = QStringLiteral("roast-chicken-lemon");
constexpr double kPad = 0.5;

double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

}

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const int rounds = arguments.size() > 1 ? std::max(1, arguments.at(1).toInt()) : 2;
    const int seconds = arguments.size() > 2 ? std::max(1, arguments.at(2).toInt()) : 10;
    if (!SpokenAudio::toolsInstalled()) {
        std::fprintf(stderr, "bench_voice: espeak-ng and sox are needed\n");
        return 1;
    }
    QTemporaryDir home;
    qputenv("SAVORLANE_HOME", QFile::encodeName(home.path()));
    DevServer server;
    const auto recipe = prepareSampleClass("bench_voice", server, kClass, [](const KTRecipe &) { return true; });
    if (!recipe)
        return 1;

    SceneWindow window(SceneWindow::kPhone);
    auto *player = qobject_cast<KTRecipeClassViewController *>(
        KTStoryboard::instantiate(*qmlEngine(window.navigation()), QStringLiteral("KTRecipeClassViewController")));
    if (!player)
        return 1;
    player->setRecipe(recipe);
    window.navigation()->pushViewController(player, false);
    window.window()->grabWindow();
    spinUntil([&] { return player->voiceControl() != nullptr; }, 5000);
    KTVoiceControl *voice = player->voiceControl();

    // The spoken set, made once.
    struct Spoken {
        QString wav;
        bool next;
        double wordEnd;
    };
    std::vector<Spoken> set;
    for (const char *name : {"en-us", "en", "en-gb-x-rp"}) {
        for (int speed : {120, 160, 200}) {
            for (bool next : {true, false}) {
                const QString wav = SpokenAudio::speak(home.path(), next ? QStringLiteral("Savorlane next") : QStringLiteral("Savorlane back"),
                                                       QString::fromLatin1(name), speed, kPad);
                set.push_back({wav, next, SpokenAudio::durationSeconds(wav) - kPad});
            }
        }
    }

    // Latency: each file in real time, from the step the command leaves.
    std::vector<double> latencies;
    int missed = 0;
    QElapsedTimer clock;
    for (int round = 0; round < rounds; ++round) {
        for (const Spoken &spoken : set) {
            const int from = spoken.next ? 1 : 2;
            player->setCurrentStep(from, false);
            spinUntil([&] { return player->currentStep() == from; }, 2000);
            qint64 changedAt = -1;
            const QMetaObject::Connection watch = QObject::connect(player, &KTRecipeClassViewController::currentStepChanged, [&] {
                if (changedAt < 0)
                    changedAt = clock.nsecsElapsed();
            });
            clock.start();
            voice->listenToFile(spoken.wav, true);
            const double feedSeconds = SpokenAudio::durationSeconds(spoken.wav);
            spinUntil([&] { return changedAt >= 0; }, int(feedSeconds * 1000) + 1500);
            QObject::disconnect(watch);
            voice->setListening(false);
            if (changedAt < 0) {
                ++missed;
                continue;
            }
            latencies.push_back(double(changedAt) / 1e9 - spoken.wordEnd);
        }
    }
    std::printf("command latency (end of the word to the step change), %zu heard of %zu:\n", latencies.size(),
                latencies.size() + size_t(missed));
    std::printf("  median %.3f s, p95 %.3f s\n", percentile(latencies, 0.5), percentile(latencies, 0.95));

    // CPU: the class plays throughout; voice listens every other turn.
    // Speech is what the decoder works hardest on: the class's own narrations, as a microphone
    // beside the speaker would hear them.
    QString heard;
    for (const QString &package : SpokenAudio::sampleClassPackages()) {
        if (package.contains(QStringLiteral("roast/chicken/lemon")))
            heard = SpokenAudio::classNarrations(home.path(), package);
    }
    player->setCurrentStep(1, false);
    double onCpu = 0, offCpu = 0, onWall = 0, offWall = 0;
    for (int turn = 0; turn < 6; ++turn) {
        const bool listening = turn % 2 == 1;
        if (listening)
            voice->listenToFile(heard, true);
        QElapsedTimer wall;
        wall.start();
        const double cpu = processCpuSeconds();
        spinUntil([] { return false; }, seconds * 1000);
        const double used = processCpuSeconds() - cpu;
        const double elapsed = double(wall.nsecsElapsed()) / 1e9;
        voice->setListening(false);
        (listening ? onCpu : offCpu) += used;
        (listening ? onWall : offWall) += elapsed;
    }
    const double on = 100 * onCpu / onWall, off = 100 * offCpu / offWall;
    std::printf("process CPU while the class plays: voice off %.1f %% of a core, voice on %.1f %%, difference %+.1f points (ratio %.2f)\n",
                off, on, on - off, off > 0 ? on / off : 0);
    return 0;
}
