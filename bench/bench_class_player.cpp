// The class player against bare Qt Multimedia players on the same files, side by side in one
// run, over the sample catalogue's 6-step class downloaded from the development service
// through the app's own queue:
//  - first frame: from the player's viewDidAppear (the end of its animated push, which is
//    reported apart) to the first frame of the step it opens on (step 0, which has a video in
//    the sample class), against a QMediaPlayer with a QVideoSink made, loading and playing the
//    same file. The player opens in a window holding spare video items, as the app's does once
//    a downloaded class's detail screen has rested, and also, as a third series, in a window
//    showing its first video; the three take turns sample by sample.
//  - step switch: a drag between two steps through the player's own path (the list's
//    deceleration, then the player's end-of-deceleration call), from the end of the deceleration
//    until the new step's video has sent a frame and its narration has moved past 0, against a
//    bare page of two players (video + narration) per step switching the same two steps in the
//    cell's order (at the release the old page paused and the new narration rewound; after the
//    list's deceleration time both of the new page played, timed from there). Rounds of
//    switches, which side goes first turning by round.
// Prints medians, 95th percentiles and ratios. Run it where frames are real:
//   QT_QPA_PLATFORM=xcb xvfb-run -a -s '-screen 0 1280x1024x24' build/bench/bench_class_player [samples] [switches]
// (default 20 first frames a side and 50 switches a side).
#include "percentile.h"
#include "sample_class.h"
#include "spin_until.h"

#include "DevServer.h"
#include "SampleCatalogueImport.h"
#include "SceneWindow.h"
#include "core/KTDataManager.h"
#include "files/KTFileManager.h"
#include "model/KTRecipe.h"
#include "model/KTRecipeStep.h"
#include "platform/KTDeviceOrientation.h"
#include "platform/KTDispatch.h"
#include "platform/KTIdiom.h"
#include "presentation/KTMainNavController.h"
#include "presentation/KTStoryboard.h"
#include "screens/KTRecipeClassViewController.h"
#include "screens/KTStepByStepCell.h"
#include "screens/KTVideoOutputPool.h"
#include "server/KTServerDataManager.h"

#include <QAudioOutput>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QMediaPlayer>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>
#include <QtQml/QQmlExtensionPlugin>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

Q_IMPORT_QML_PLUGIN(SavorlanePlugin)

namespace {
const QString kClass = QStringLiteral("roast-chicken-lemon");
// The two steps the switches go between, and the step the player opens on.
constexpr int kFrom = 1, kTo = 2, kOpening = 0;

void idle(int forMs)
{
    spinUntil([] { return false; }, forMs);
}

QMediaPlayer *mediaPlayer(QObject *player)
{
    return qobject_cast<QMediaPlayer *>(player);
}

// The times on `clock` of the valid frames `sink` receives while watched. The sink may be fed
// from a decoder thread, so a time is taken where the frame arrives.
class FrameTimes
{
public:
    FrameTimes(QVideoSink *sink, const QElapsedTimer &clock)
    {
        if (!sink)
            return;
        QObject::connect(
            sink, &QVideoSink::videoFrameChanged, &context,
            [this, &clock](const QVideoFrame &frame) {
                if (!frame.isValid())
                    return;
                const std::lock_guard lock(mutex);
                times.push_back(clock.nsecsElapsed());
            },
            Qt::DirectConnection);
    }
    // The first frame at or after `since`; -1 when there is none yet.
    qint64 firstSince(qint64 since) const
    {
        const std::lock_guard lock(mutex);
        const auto found = std::find_if(times.begin(), times.end(), [since](qint64 at) { return at >= since; });
        return found == times.end() ? -1 : *found;
    }

private:
    mutable std::mutex mutex;
    std::vector<qint64> times;
    // Last, so it goes first and no frame is noted into a list being taken down.
    QObject context;
};

double ms(qint64 nanoseconds)
{
    return nanoseconds / 1e6;
}

// A narration that has moved past 0 since `start`: playing, its position above 0 and no further
// than the time gone by (a position left over from before the rewind is not a start).
bool narrationStarted(QMediaPlayer *narration, const QElapsedTimer &clock, qint64 start)
{
    if (!narration || narration->playbackState() != QMediaPlayer::PlayingState)
        return false;
    const qint64 position = narration->position();
    return position > 0 && position <= qint64(ms(clock.nsecsElapsed() - start)) + 20;
}

// The class is complete once the narration of the step the switches go to is on disk.
bool switchTargetReady(const KTRecipe &recipe)
{
    const auto steps = recipe.orderedSteps();
    return steps.size() > kTo && steps.at(kTo)->audioPath() && QFile::exists(*steps.at(kTo)->audioPath());
}

// The player in the application window at the phone's size, holding the class. A window that
// has shown a video before (the app's, after its featured previews or the detail's movie) holds
// spare video items; `firstVideo` opens the player in a window that has not.
struct PlayerScreen {
    PlayerScreen(const std::shared_ptr<KTRecipe> &recipe, bool firstVideo)
    {
        QQmlEngine *engine = qmlEngine(window.navigation());
        player = qobject_cast<KTRecipeClassViewController *>(
            KTStoryboard::instantiate(*engine, QStringLiteral("KTRecipeClassViewController")));
        if (player)
            player->setRecipe(recipe);
        window.window()->grabWindow();
        if (firstVideo)
            return;
        KTVideoOutputPool &pool = KTVideoOutputPool::shared();
        pool.prepare(window.window(), engine);
        spinUntil([&] { return pool.spareCount(window.window()) == KTVideoOutputPool::kSpares; }, 10000);
    }
    ~PlayerScreen() { KTDispatch::runMainQueueUntilIdle(std::chrono::seconds(10)); }
    bool playing(int step) const
    {
        auto *cell = player ? player->currentCell() : nullptr;
        auto *video = cell ? mediaPlayer(cell->videoPlayer()) : nullptr;
        return player->currentStep() == step && video && video->playbackState() == QMediaPlayer::PlayingState;
    }

    SceneWindow window{SceneWindow::kPhone};
    QPointer<KTRecipeClassViewController> player;
};

struct Opening {
    double pushMs = -1;   // push called to viewDidAppear
    double frameMs = -1;  // viewDidAppear to the opening step's first frame
};

Opening openPlayer(const std::shared_ptr<KTRecipe> &recipe, bool firstVideo)
{
    PlayerScreen screen(recipe, firstVideo);
    if (!screen.player)
        return {};
    QElapsedTimer clock;
    qint64 appeared = -1;
    std::unique_ptr<FrameTimes> frames;
    QObject watching;  // ends the watches below before what they write to goes
    // The push's slide ends on x = 0, and the navigation calls viewDidAppear right after.
    QObject::connect(screen.player, &QQuickItem::xChanged, &watching, [&] {
        if (appeared < 0 && screen.player->x() == 0)
            appeared = clock.nsecsElapsed();
    });
    // viewDidAppear makes the opening step current: its cell then has its player and source,
    // and plays once the video is ready.
    QObject::connect(screen.player, &KTRecipeClassViewController::currentStepChanged, &watching, [&] {
        auto *cell = screen.player->currentCell();
        auto *video = cell ? mediaPlayer(cell->videoPlayer()) : nullptr;
        if (!frames && video)
            frames = std::make_unique<FrameTimes>(video->videoSink(), clock);
    });
    clock.start();
    screen.window.navigation()->pushViewController(screen.player, true);
    if (!spinUntil([&] { return appeared >= 0 && frames && frames->firstSince(appeared) >= 0; }, 10000))
        return {};
    return {ms(appeared), ms(frames->firstSince(appeared) - appeared)};
}

double openBare(const QUrl &file)
{
    QElapsedTimer clock;
    clock.start();
    QVideoSink sink;  // before the player, so it outlives it
    QMediaPlayer player;
    const FrameTimes frames(&sink, clock);
    player.setVideoOutput(&sink);
    player.setSource(file);
    player.play();
    if (!spinUntil([&] { return frames.firstSince(0) >= 0; }, 10000))
        return -1;
    return ms(frames.firstSince(0));
}

// A switch's times from `start` (the end of the deceleration, or the bare side's call; -1 while
// it has not come): until a frame of the new step's video has arrived and its narration has
// moved past 0, and until the frame alone; -1 when they do not within 10 s. The narration's
// player may be made only after `start`, so it is asked anew each time.
struct Started {
    double ms = -1;
    double frameMs = -1;
};

Started awaitStart(const FrameTimes &frames, const std::function<QMediaPlayer *()> &narration, const QElapsedTimer &clock,
                   const qint64 &start)
{
    qint64 voiced = -1;
    const bool started = spinUntil(
        [&] {
            if (start < 0)
                return false;
            if (voiced < 0 && narrationStarted(narration(), clock, start))
                voiced = clock.nsecsElapsed();
            return voiced >= 0 && frames.firstSince(start) >= 0;
        },
        10000);
    if (!started)
        return {};
    const qint64 frame = frames.firstSince(start);
    return {ms(std::max(frame, voiced) - start), ms(frame - start)};
}

// Passes the list's calls on to the player, noting when the deceleration ends: that call is
// where the player starts the new step.
class DecelerationClock : public KTTableViewDelegate
{
public:
    DecelerationClock(KTTableViewDelegate *player, const QElapsedTimer &clock)
        : player(player)
        , clock(clock)
    {
    }
    qreal heightForHeaderInSection(KTTableView *table, int section) override { return player->heightForHeaderInSection(table, section); }
    qreal heightForFooterInSection(KTTableView *table, int section) override { return player->heightForFooterInSection(table, section); }
    void didSelectRowAtIndexPath(KTTableView *table, const KTIndexPath &path) override { player->didSelectRowAtIndexPath(table, path); }
    void scrollViewDidScroll(KTTableView *table) override { player->scrollViewDidScroll(table); }
    void scrollViewWillBeginDragging(KTTableView *table) override { player->scrollViewWillBeginDragging(table); }
    void scrollViewWillEndDragging(KTTableView *table, QPointF velocity, QPointF *target) override
    {
        player->scrollViewWillEndDragging(table, velocity, target);
    }
    void scrollViewDidEndDecelerating(KTTableView *table) override
    {
        decelerated = clock.nsecsElapsed();
        player->scrollViewDidEndDecelerating(table);
    }
    void scrollViewDidEndScrollingAnimation(KTTableView *table) override { player->scrollViewDidEndScrollingAnimation(table); }

    qint64 decelerated = -1;

private:
    KTTableViewDelegate *player;
    const QElapsedTimer &clock;
};

// Drags the pages from the current step one page on to `to` as a finger would (a quarter page
// at 5 points/ms, then let go) and times the switch from the end of the list's deceleration.
struct Switch {
    Started started;        // from the end of the deceleration
    double settleMs = -1;   // release to end of deceleration
};

Switch dragTo(PlayerScreen &screen, int to)
{
    KTRecipeClassViewController *player = screen.player;
    KTTableView *table = player->stepsView();
    QElapsedTimer clock;
    clock.start();
    DecelerationClock listener(player, clock);
    table->setDelegate(&listener);
    const qreal direction = to > player->currentStep() ? 1 : -1;
    listener.scrollViewWillBeginDragging(table);
    table->setContentOffset(QPointF(0, table->contentOffset().y() + direction * player->pitch() / 4.0));
    table->dragDidEnd(QPointF(0, direction * 5 * 1000));
    const qint64 released = clock.nsecsElapsed();
    // The drag's end made the step current; its cell plays once the deceleration ends.
    const QPointer<KTStepByStepCell> cell = player->currentCell();
    auto *video = cell && player->currentStep() == to ? mediaPlayer(cell->videoPlayer()) : nullptr;
    Switch took;
    if (video) {
        const FrameTimes frames(video->videoSink(), clock);
        took.started = awaitStart(frames, [cell] { return cell ? mediaPlayer(cell->audioPlayer()) : nullptr; }, clock,
                                  listener.decelerated);
        took.settleMs = ms(listener.decelerated - released);
    }
    table->setDelegate(player);
    return took;
}

// One step's page on the bare side: a looping video into a sink and a narration, as a cell
// holds them.
struct BarePage {
    explicit BarePage(const KTRecipeStep &step)
    {
        video.setVideoOutput(&sink);
        video.setLoops(QMediaPlayer::Infinite);
        video.setSource(step.videoUrl());
        narration.setAudioOutput(&speaker);
        narration.setSource(step.audioUrl());
    }
    bool loaded() const
    {
        return video.mediaStatus() == QMediaPlayer::LoadedMedia && narration.mediaStatus() == QMediaPlayer::LoadedMedia;
    }
    // The outputs before their players, so they outlive them.
    QVideoSink sink;
    QMediaPlayer video;
    QAudioOutput speaker;
    QMediaPlayer narration;
};

// The bare side's switch, in the cell's order: at the release the old page paused and the new
// one's narration rewound; after about as long as the player's list takes from the release to
// the end of its deceleration (printed with the figures: some 60 ms under Xvfb, where the
// animation clock runs ahead of the wall clock) both of the new page played, timed from there.
constexpr int kDecelerationMs = 60;
Started bareSwitch(BarePage &from, BarePage &to)
{
    from.video.pause();
    from.narration.pause();
    to.narration.setPosition(0);
    idle(kDecelerationMs);
    QElapsedTimer clock;
    clock.start();
    const FrameTimes frames(&to.sink, clock);
    to.narration.play();
    to.video.play();
    const qint64 start = 0;
    return awaitStart(frames, [&to] { return &to.narration; }, clock, start);
}

// Untimed switches first, so every player involved is made and has its file loaded.
constexpr int kWarmUpSwitches = 2;

// The switches' times, their frames alone and (the player's) their decelerations.
struct Switches {
    std::vector<double> times, frames, settles;
};

Switches appSwitches(const std::shared_ptr<KTRecipe> &recipe, int count)
{
    PlayerScreen screen(recipe, true);
    if (!screen.player)
        return {};
    screen.window.navigation()->pushViewController(screen.player, false);
    if (!spinUntil([&] { return screen.playing(kOpening); }, 10000))
        return {};
    screen.player->setCurrentStep(kFrom, true);
    if (!spinUntil([&] { return screen.playing(kFrom); }, 10000))
        return {};
    Switches switches;
    for (int i = 0; i < kWarmUpSwitches + count; ++i) {
        idle(300);
        const Switch took = dragTo(screen, screen.player->currentStep() == kFrom ? kTo : kFrom);
        if (took.started.ms < 0) {
            std::fprintf(stderr, "bench_class_player: a drag did not start the next step\n");
            return {};
        }
        if (i < kWarmUpSwitches)
            continue;
        switches.times.push_back(took.started.ms);
        switches.frames.push_back(took.started.frameMs);
        switches.settles.push_back(took.settleMs);
    }
    return switches;
}

Switches bareSwitches(const std::shared_ptr<KTRecipe> &recipe, int count)
{
    const auto steps = recipe->orderedSteps();
    BarePage pages[2]{BarePage(*steps.at(kFrom)), BarePage(*steps.at(kTo))};
    if (!spinUntil([&] { return pages[0].loaded() && pages[1].loaded(); }, 10000))
        return {};
    pages[0].narration.play();
    pages[0].video.play();
    Switches switches;
    int current = 0;
    for (int i = 0; i < kWarmUpSwitches + count; ++i) {
        idle(300);
        const Started took = bareSwitch(pages[current], pages[1 - current]);
        if (took.ms < 0) {
            std::fprintf(stderr, "bench_class_player: a bare switch did not start\n");
            return {};
        }
        current = 1 - current;
        if (i < kWarmUpSwitches)
            continue;
        switches.times.push_back(took.ms);
        switches.frames.push_back(took.frameMs);
    }
    return switches;
}

void report(const char *what, const std::vector<double> &times)
{
    std::printf("%-40s median %7.1f ms, p95 %7.1f ms (%zu)\n", what, percentile(times, 0.5), percentile(times, 0.95),
                times.size());
}
}

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const int samples = arguments.size() > 1 ? std::max(1, arguments.at(1).toInt()) : 20;
    const int switches = arguments.size() > 2 ? std::max(1, arguments.at(2).toInt()) : 50;
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        std::printf("note: platform %s; run under xvfb-run with QT_QPA_PLATFORM=xcb for real frames\n",
                    qPrintable(QGuiApplication::platformName()));

    QTemporaryDir home;
    qputenv("SAVORLANE_HOME", QFile::encodeName(home.path()));
    DevServer server;
    const auto recipe = prepareSampleClass("bench_class_player", server, kClass, switchTargetReady);
    if (!recipe)
        return 1;
    const QUrl openingVideo = recipe->orderedSteps().at(kOpening)->videoUrl();
    std::printf("%s, %lld steps; phone size; platform %s\n", qPrintable(kClass),
                static_cast<long long>(recipe->orderedSteps().size()), qPrintable(QGuiApplication::platformName()));

    // First frame: one untimed opening of each side, then the sides alternate.
    openPlayer(recipe, false);
    openBare(openingVideo);
    std::vector<double> pushes, appFirst, appFirstVideo, bareFirst;
    for (int i = 0; i < 3 * samples; ++i) {
        // The three kinds take turns, the one that starts a triple moving on by one each time.
        const int kind = (i + i / 3) % 3;
        if (kind < 2) {
            const Opening opening = openPlayer(recipe, kind == 1);
            if (opening.frameMs < 0) {
                std::fprintf(stderr, "bench_class_player: the player showed no frame\n");
                return 1;
            }
            if (kind == 0)
                pushes.push_back(opening.pushMs);
            (kind == 0 ? appFirst : appFirstVideo).push_back(opening.frameMs);
        } else {
            const double took = openBare(openingVideo);
            if (took < 0) {
                std::fprintf(stderr, "bench_class_player: the bare player showed no frame\n");
                return 1;
            }
            bareFirst.push_back(took);
        }
        idle(200);
    }
    std::printf("\nfirst frame of step %d (%s)\n", kOpening, qPrintable(openingVideo.fileName()));
    report("push (call to viewDidAppear)", pushes);
    report("bare QMediaPlayer + QVideoSink", bareFirst);
    report("player, from viewDidAppear", appFirst);
    const double firstRatio = percentile(appFirst, 0.5) / percentile(bareFirst, 0.5);
    std::printf("ratio: median %.2f (goal: at most 1.25) %s, p95 %.2f\n", firstRatio, firstRatio <= 1.25 ? "met" : "MISSED",
                percentile(appFirst, 0.95) / percentile(bareFirst, 0.95));
    report("player, first video of its window", appFirstVideo);
    std::printf("ratio: median %.2f, p95 %.2f\n", percentile(appFirstVideo, 0.5) / percentile(bareFirst, 0.5),
                percentile(appFirstVideo, 0.95) / percentile(bareFirst, 0.95));
    std::fflush(stdout);

    // Step switches in rounds of ten a side, which side goes first turning by round.
    constexpr int kRound = 10;
    Switches appSide, bareSide;
    for (int round = 0; int(appSide.times.size()) < switches; ++round) {
        const int count = std::min(kRound, switches - int(appSide.times.size()));
        for (int side = 0; side < 2; ++side) {
            const bool app = (side == 0) == (round % 2 == 0);
            const Switches pass = app ? appSwitches(recipe, count) : bareSwitches(recipe, count);
            if (pass.times.empty())
                return 1;
            Switches &into = app ? appSide : bareSide;
            into.times.insert(into.times.end(), pass.times.begin(), pass.times.end());
            into.frames.insert(into.frames.end(), pass.frames.begin(), pass.frames.end());
            into.settles.insert(into.settles.end(), pass.settles.begin(), pass.settles.end());
            std::printf("round %d %-6s median %.1f ms\n", round + 1, app ? "player" : "bare", percentile(pass.times, 0.5));
            std::fflush(stdout);
        }
    }
    std::printf("\nstep switch %d <-> %d: to a new frame with the narration past 0\n", kFrom, kTo);
    report("bare players (video + narration)", bareSide.times);
    report("player, from end of deceleration", appSide.times);
    const double medianRatio = percentile(appSide.times, 0.5) / percentile(bareSide.times, 0.5);
    const double p95Ratio = percentile(appSide.times, 0.95) / percentile(bareSide.times, 0.95);
    std::printf("ratio: median %.2f (goal: at most 1.5) %s, p95 %.2f (goal: at most 2) %s\n", medianRatio,
                medianRatio <= 1.5 ? "met" : "MISSED", p95Ratio, p95Ratio <= 2 ? "met" : "MISSED");
    std::printf("the frame alone:\n");
    report("bare players", bareSide.frames);
    report("player", appSide.frames);
    report("player, release to end of deceleration", appSide.settles);
    KTServerDataManager::cleanup();
    KTDispatch::runMainQueueUntilIdle(std::chrono::seconds(30));
    return 0;
}
