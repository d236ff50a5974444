// The class player over the sample catalogue's 6-step class (videos of 2.5 s, narrations of
// 7 to 10 s), downloaded from the development service through the app's queue and played for
// real offscreen: frames are counted on the video item's sink, sound by its player's position.
#include "ClassPlayerFixture.h"
#include "MainScreenFixture.h"

#include "platform/KTAnalytics.h"
#include "screens/KTStepsMenuCell.h"
#include "presentation/KTAlertView.h"

#include <QFile>
#include <QVideoSink>

#include <functional>
#include <utility>

namespace {
// Counts over the whole log, so callers compare the number before and after an action instead of
// expecting a fixed one. A log that cannot be opened counts as 0.
int startClassEvents()
{
    QFile log(KTAnalytics::logPath());
    if (!log.open(QIODevice::ReadOnly))
        return 0;
    return int(log.readAll().count("\"StartClass\""));
}

// The name labels both the failure trace and the screenshot's file name.
struct Idiom {
    const char *name;
    KTIdiom idiom;
};
const Idiom idioms[] = {{"phone", KTIdiom::Phone}, {"tablet", KTIdiom::Tablet}};

// Frames reaching a cell's video item while it is watched.
struct FrameCount {
    // Counts only frames that arrive after construction. A cell without a media player or sink
    // connects nothing, so frames stays 0 and a wait on it times out.
    explicit FrameCount(KTStepByStepCell *cell)
    {
        auto *player = mediaPlayerOf(cell->videoPlayer());
        if (QVideoSink *sink = player ? player->videoSink() : nullptr)
            QObject::connect(sink, &QVideoSink::videoFrameChanged, &context, [this] { ++frames; });
    }
    // Receiver of the connection: it is destroyed with the struct, which cuts the signal off from
    // the captured this.
    QObject context;
    int frames = 0;
};

// The positions a player goes through while it is watched.
struct PositionTrace {
    // Works from position reports alone, so a looping video and a narration that must not loop are
    // judged by the same rule. Without a media player the counts stay 0.
    explicit PositionTrace(QObject *player)
    {
        if (auto *media = mediaPlayerOf(player)) {
            QObject::connect(media, &QMediaPlayer::positionChanged, &context, [this](qint64 position) {
                // A fall of more than 500 ms is a restart, a smaller step back is not. After 2400,
                // a report of 100 gives 600 < 2400 and adds one, while 2200 gives 2700 and adds
                // none. The comparison has to come before last is overwritten.
                restarts += position + 500 < last;
                last = position;
                furthest = std::max(furthest, position);
            });
        }
    }
    QObject context;
    qint64 last = 0;
    // Kept apart from last, which drops back when the media restarts.
    qint64 furthest = 0;
    int restarts = 0;
};
}

TEST_F(ClassPlayerTest, OpensOnTheOpeningStepPlayingAndIsSilentOncePopped)
{
    for (const auto &idiom : idioms) {
        SCOPED_TRACE(idiom.name);
        // Read before the window is built, because building it is what logs the event.
        const int before = startClassEvents();
        PlayerWindow screen(recipe, idiom.idiom);
        ASSERT_TRUE(screen.player);
        EXPECT_EQ(startClassEvents(), before + 1);
        EXPECT_EQ(screen.player->stageView()->rotation(), idiom.idiom == KTIdiom::Phone ? -90 : 0) << "landscape on a phone";
        // The scene rectangle takes the rotation into account: a stage of 800 by 400 turned by -90
        // covers 400 by 800. Rounding with toRect removes the small errors the rotation leaves.
        const QRectF onScreen = screen.player->stageView()->mapRectToScene(screen.player->stageView()->boundingRect());
        EXPECT_EQ(onScreen.toRect(), QRect(QPoint(), screen.window.window()->size())) << "turned, it fills the window";
        ASSERT_TRUE(screen.waitUntilPlaying(0));
        KTStepByStepCell *opening = screen.player->currentCell();
        EXPECT_TRUE(opening->isStepNumberHidden());
        EXPECT_EQ(opening->stepDescription(), recipe->name().value_or(QString())) << "the opening step shows the recipe's name";
        EXPECT_TRUE(QTest::qWaitFor([&] { return narrationPlays(opening); }, 5000));
        EXPECT_DOUBLE_EQ(screen.offset(), 0);
        KTStepByStepCell *next = screen.cell(1);
        ASSERT_TRUE(next) << "the next page shows beside the current one";
        EXPECT_EQ(next->stepNumber(), QStringLiteral("1."));
        EXPECT_EQ(next->stepDescription(), recipe->orderedSteps().at(1)->desc().value_or(QString()));
        EXPECT_FALSE(next->isActive());
        screen.window.saveShot(QStringLiteral("class-player-") + QLatin1String(idiom.name));

        // Guarded pointers, since the popped player may take its cells and their media players
        // with it; they then turn null instead of dangling.
        const QPointer<QObject> video = opening->videoPlayer();
        const QPointer<QObject> narration = opening->audioPlayer();
        screen.player->closeView();
        // Checked with no wait in between, so closeView itself has to pause both, not the end of
        // the pop animation.
        EXPECT_FALSE(isPlaying(video) || isPlaying(narration)) << "paused as the player leaves";
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen.window.navigation()->topViewController() != screen.player; }, 3000));
        // Silence has no signal to wait for, so this leaves time for a late start to show itself.
        QTest::qWait(500);
        EXPECT_FALSE(isPlaying(video) || isPlaying(narration)) << "no sound after the pop";
    }
}

TEST_F(ClassPlayerTest, TheMainScreenOpensThePlayerOnTheClass)
{
    MainScreenWindow screen;
    screen.show();
    screen.main->showRecipeClass(recipe);
    KTRecipeClassViewController *player = nullptr;
    // The top controller is looked up again on each poll. Until the player has been pushed the
    // cast gives null, and the test on player keeps currentCell from being called on it.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        player = qobject_cast<KTRecipeClassViewController *>(screen.window.navigation()->topViewController());
        return player && videoPlays(player->currentCell());
    }, 10000));
    EXPECT_EQ(player->recipe(), recipe);
    EXPECT_EQ(player->currentStep(), 0);
}

TEST_F(ClassPlayerTest, EveryPickedStepBecomesCurrentAndPlays)
{
    for (const auto &idiom : idioms) {
        SCOPED_TRACE(idiom.name);
        PlayerWindow screen(recipe, idiom.idiom);
        ASSERT_TRUE(screen.waitUntilPlaying(0));
        // Forward, back, to both ends and between, as the steps panel picks them.
        for (const int step : {5, 0, 3, 1, 4, 2}) {
            SCOPED_TRACE(step);
            // The picks jump 5, 5, 3, 2, 3 and 2 pages, never to a direct neighbour, so this
            // covers moves that a drag of one page cannot make.
            screen.player->setCurrentStep(step, true);
            ASSERT_TRUE(screen.waitUntilPlaying(step));
            EXPECT_NEAR(screen.offset(), screen.player->restingOffset(step), 0.5);
            for (int other = 0; other < 6; ++other)
                EXPECT_TRUE(other == step || !videoPlays(screen.cell(other))) << "step " << other << " plays too";
        }
        // The first page rests at the very top and the last at the furthest offset the table
        // allows, so neither end leaves a gap.
        EXPECT_DOUBLE_EQ(screen.player->restingOffset(0), 0);
        EXPECT_NEAR(screen.player->restingOffset(5), screen.table()->maximumContentOffset().y(), 0.01);
    }
}

TEST_F(ClassPlayerTest, ADragTurnsOnePageAtMostAndPagesThroughTheClassWithPicturesAndSound)
{
    PlayerWindow screen(recipe, KTIdiom::Tablet);
    ASSERT_TRUE(screen.waitUntilPlaying(0));
    KTTableView *table = screen.table();
    // A positive distance and velocity go towards later steps, negative ones towards earlier
    // steps.
    const auto drag = [&](qreal distance, qreal velocity) { screen.drag(distance, velocity); };

    for (int step = 1; step < 6; ++step) {
        SCOPED_TRACE(step);
        drag(100, 20);
        ASSERT_TRUE(screen.waitUntilPlaying(step)) << "a hard flick turns one page";
        // The step can be current and playing while the table is still gliding, so the offset is
        // waited for separately.
        EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(screen.offset() - screen.player->restingOffset(step)) < 0.5; }, 2000));
        KTStepByStepCell *cell = screen.player->currentCell();
        FrameCount frames(cell);
        // The narration must already run before its position is noted, or the progress measured
        // below would include its loading.
        ASSERT_TRUE(QTest::qWaitFor([&] { return narrationPlays(cell); }, 5000));
        const qint64 heard = positionOf(cell->audioPlayer());
        // Both have to advance: more than 5 new frames and over 300 ms of narration. A player that
        // merely reports the playing state while stuck would fail here.
        EXPECT_TRUE(QTest::qWaitFor([&] { return frames.frames > 5 && positionOf(cell->audioPlayer()) > heard + 300; }, 5000))
            << frames.frames << " frames, narration at " << positionOf(cell->audioPlayer());
    }

    // Step 5 is the last, so there is no new step to wait for; the fixed pause lets the table
    // settle before the offset is read.
    drag(40, 0.3);
    QTest::qWait(600);
    EXPECT_EQ(screen.player->currentStep(), 5) << "past the last page it stays";
    EXPECT_NEAR(screen.offset(), table->maximumContentOffset().y(), 0.5) << "springs back to the content's end";

    // The table is pulled back by 60 but released slowly: 0.5 × 0.65 is 0.325, too little to
    // change the step, so the page has to return to its resting place.
    drag(-60, 0.5);
    QTest::qWait(600);
    EXPECT_EQ(screen.player->currentStep(), 5) << "0.5 × 0.65 turns no page";
    EXPECT_NEAR(screen.offset(), screen.player->restingOffset(5), 0.5) << "springs back";

    // Here distance and velocity both point back, and the speed is twice that of the drag before,
    // which is enough to turn to step 4.
    drag(-200, -1);
    ASSERT_TRUE(screen.waitUntilPlaying(4));
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(screen.offset() - screen.player->restingOffset(4)) < 0.5; }, 2000));
}

TEST_F(ClassPlayerTest, TheStepsPanelFollowsTheDragsAndPicksSteps)
{
    for (const auto &idiom : idioms) {
        SCOPED_TRACE(idiom.name);
        PlayerWindow screen(recipe, idiom.idiom);
        ASSERT_TRUE(screen.waitUntilPlaying(0));
        KTRecipeStepsMenuViewController *panel = screen.player->stepsMenu();
        ASSERT_TRUE(panel) << "embedded by its segue";
        EXPECT_EQ(panel->recipe(), recipe);
        EXPECT_EQ(panel->container(), screen.player);
        EXPECT_EQ(panel->direction(), KTMenuViewController::RightEdge);
        EXPECT_TRUE(panel->closeOnMiss());
        panel->showMenu(true);
        // Collects every highlighted row instead of asking about one, so a highlight left behind
        // on the former step fails the comparison too. Rows that have no cell at the moment are
        // skipped.
        const auto highlightedRows = [&] {
            QList<int> rows;
            for (int row = 0; row < 6; ++row) {
                auto *cell = qobject_cast<KTStepsMenuCell *>(panel->tableView()->cellForRowAtIndexPath({0, row}));
                if (cell && cell->isHighlighted())
                    rows.append(row);
            }
            return rows;
        };
        EXPECT_EQ(highlightedRows(), QList<int>{0});

        for (const int step : {1, 2, 3}) {
            screen.drag(60, 5);
            ASSERT_TRUE(screen.waitUntilPlaying(step));
            // Despite its name, oldStep is expected to hold the new step once the panel has
            // followed the drag.
            EXPECT_EQ(panel->oldStep(), step);
            EXPECT_EQ(highlightedRows(), QList<int>{step}) << "after the drag to step " << step;
        }

        // A row tapped in the panel: that step, scrolled to and playing.
        panel->tableView()->cellWasTapped({0, 5});
        ASSERT_TRUE(screen.waitUntilPlaying(5));
        EXPECT_NEAR(screen.offset(), screen.player->restingOffset(5), 0.5);
        EXPECT_EQ(highlightedRows(), QList<int>{5});
    }
}

TEST_F(ClassPlayerTest, TheNarrationIsHeardOnceWhileTheVideoLoops)
{
    PlayerWindow screen(recipe, KTIdiom::Phone);
    ASSERT_TRUE(screen.waitUntilPlaying(0));
    screen.player->setCurrentStep(1, true);
    ASSERT_TRUE(screen.waitUntilPlaying(1));
    KTStepByStepCell *cell = screen.player->currentCell();
    ASSERT_TRUE(QTest::qWaitFor([&] { return narrationPlays(cell); }, 5000));
    auto *narration = mediaPlayerOf(cell->audioPlayer());
    // The duration is 0 until the media has loaded, so its length can only be judged after this
    // wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return narration->duration() > 0; }, 5000));
    ASSERT_GT(narration->duration(), 5000) << "a narration longer than the 2.5 s video";

    // Both traces start before the long wait, since they see only the positions reported while
    // they exist.
    PositionTrace video(cell->videoPlayer());
    PositionTrace voice(narration);
    ASSERT_TRUE(QTest::qWaitFor([&] { return narration->mediaStatus() == QMediaPlayer::EndOfMedia; }, 15000))
        << "the narration got to " << voice.furthest << " of " << narration->duration() << " ms";
    // A narration of over 5 s spans at least two ends of a 2.5 s video, at about 2.5 s and 5 s,
    // hence two restarts or more.
    EXPECT_GE(video.restarts, 2) << "the video looped while the narration ran";
    EXPECT_EQ(voice.restarts, 0) << "the narration ran through once";
    EXPECT_GT(voice.furthest, 5000);

    // After its end only the video goes on.
    const int loops = video.restarts;
    // 4 s is longer than one 2.5 s loop, so a video that still runs must restart within it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return video.restarts > loops; }, 4000));
    EXPECT_FALSE(narrationPlays(cell));
    EXPECT_TRUE(cell->isAudioMuted());
    EXPECT_TRUE(videoPlays(cell));

    // The replay button: both from their beginning.
    cell->onReplayPress();
    EXPECT_TRUE(QTest::qWaitFor([&] { return narrationPlays(cell); }, 3000));
    // The narration had got beyond 5000 ms, so a position under 1500 shows that it was rewound.
    // The bound is not 0 because playback already runs when it is read.
    EXPECT_LT(positionOf(cell->audioPlayer()), 1500);
    EXPECT_LT(positionOf(cell->videoPlayer()), 1500);
    EXPECT_TRUE(QTest::qWaitFor([&] { return positionOf(cell->audioPlayer()) > 300; }, 3000));

    // On a page that is not current it does nothing.
    KTStepByStepCell *other = screen.cell(2);
    ASSERT_TRUE(other);
    other->onReplayPress();
    QTest::qWait(300);
    // Not even a player for the narration is created, so the press had no effect that could be
    // heard later.
    EXPECT_FALSE(other->audioPlayer());
    EXPECT_FALSE(videoPlays(other));

    // Leaving the step pauses both.
    screen.player->setCurrentStep(2, true);
    // Read straight after the call, so changing the step has to pause the old cell within it. The
    // replay above set the narration going again, which is why paused is expected and not the
    // stopped state of its end.
    EXPECT_EQ(mediaPlayerOf(cell->videoPlayer())->playbackState(), QMediaPlayer::PausedState);
    EXPECT_EQ(narration->playbackState(), QMediaPlayer::PausedState);
    ASSERT_TRUE(screen.waitUntilPlaying(2));
}

// A step's narration loads once its video shows, so the two loadings never compete for the
// video's first frame; the narration still starts from its beginning, and not while paused.
TEST_F(ClassPlayerTest, TheNarrationLoadsOnceTheVideoShowsAndNeverWhilePaused)
{
    PlayerWindow screen(recipe, KTIdiom::Phone);
    ASSERT_TRUE(screen.waitUntilPlaying(0));

    screen.player->setCurrentStep(1, true);
    // Taken without waiting for playback, so that the watch below is connected before the first
    // frame arrives.
    KTStepByStepCell *cell = screen.player->currentCell();
    ASSERT_TRUE(cell && mediaPlayerOf(cell->videoPlayer()));
    // Starts as true, so the expectation below fails unless a frame really arrived and found no
    // narration player.
    bool narrationAtFirstFrame = true;
    bool framed = false;
    // Receiver of the connections made in this test. Declared after the window and the two flags,
    // it is destroyed before them, so no callback reaches them once they are gone.
    QObject watch;
    QObject::connect(mediaPlayerOf(cell->videoPlayer())->videoSink(), &QVideoSink::videoFrameChanged, &watch, [&] {
        // The exchange returns the former value, which is false only for the first frame; later
        // frames leave the recorded answer alone.
        if (!std::exchange(framed, true))
            narrationAtFirstFrame = cell->audioPlayer() != nullptr;
    });
    ASSERT_TRUE(screen.waitUntilPlaying(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return narrationPlays(cell); }, 5000));
    EXPECT_FALSE(narrationAtFirstFrame) << "no narration player before the video's first frame";
    EXPECT_LT(positionOf(cell->audioPlayer()), 1500) << "from its beginning";

    // Paused as its video starts, before any frame: no narration until the class plays again.
    screen.player->setCurrentStep(2, true);
    KTStepByStepCell *paused = screen.player->currentCell();
    ASSERT_TRUE(paused && paused != cell && mediaPlayerOf(paused->videoPlayer()));
    bool pausedOnce = false;
    QObject::connect(mediaPlayerOf(paused->videoPlayer()), &QMediaPlayer::playbackStateChanged, &watch,
                     [&](QMediaPlayer::PlaybackState state) {
                         // Only the first start is answered with a pause. The call is queued so
                         // that it runs after the media player has finished its state change, not
                         // from within its own signal.
                         if (state == QMediaPlayer::PlayingState && !std::exchange(pausedOnce, true))
                             QMetaObject::invokeMethod(screen.player, "pauseClass", Qt::QueuedConnection);
                     });
    ASSERT_TRUE(QTest::qWaitFor([&] { return mediaPlayerOf(paused->videoPlayer())->playbackState() == QMediaPlayer::PausedState; }, 5000));
    // Time enough for a late frame or loading to start something by mistake, which the two checks
    // after it would catch.
    QTest::qWait(800);
    EXPECT_FALSE(narrationPlays(paused));
    EXPECT_FALSE(videoPlays(paused)) << "the video's readiness does not undo the pause";
    QObject::disconnect(mediaPlayerOf(paused->videoPlayer()), nullptr, &watch, nullptr);
    screen.player->playClass();
    ASSERT_TRUE(QTest::qWaitFor([&] { return narrationPlays(paused); }, 5000));
    EXPECT_LT(positionOf(paused->audioPlayer()), 1500);
}

TEST_F(ClassPlayerTest, MissingFilesLeaveTheRestOfTheClassPlaying)
{
    const struct {
        const char *what;
        std::function<void(const KTRecipeStep &)> takeAway;
        // What the damaged step is still expected to show or play after the removal.
        bool video, still, narration;
        // Set when the removal reaches step 3 as well, which otherwise serves as the intact
        // neighbour.
        bool everyStep;
    } cases[] = {
        {"no video", [](const KTRecipeStep &step) { removeFile(step.videoPath()); }, false, true, true, false},
        {"no still", [](const KTRecipeStep &step) { removeFile(step.imagePath()); }, true, false, true, false},
        {"no narration", [](const KTRecipeStep &step) { removeFile(step.audioPath()); }, true, true, false, false},
        {"the folder gone", [](const KTRecipeStep &step) { QDir(*step.recipe()->filesPath()).removeRecursively(); },
         false, false, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case downloads the class again, because the one before has deleted files from it.
        recipe = downloadedClass(kSixStepClass);
        ASSERT_TRUE(recipe);
        // The files go before the player opens, so it meets the damage while loading and not
        // during playback.
        c.takeAway(*recipe->orderedSteps().at(2));
        PlayerWindow screen(recipe, KTIdiom::Tablet);
        for (const int step : {2, 3}) {
            SCOPED_TRACE(step);
            screen.player->setCurrentStep(step, true);
            // Waits for the step and its cell, not for playback, since a step without its video
            // never counts as playing.
            ASSERT_TRUE(QTest::qWaitFor([&] { return screen.player->currentStep() == step && screen.player->currentCell(); }, 3000));
            KTStepByStepCell *cell = screen.player->currentCell();
            const bool damaged = step == 2 || c.everyStep;
            const bool video = !damaged || c.video;
            if (video)
                EXPECT_TRUE(screen.waitUntilPlaying(step));
            else
                EXPECT_FALSE(cell->isVideoVisible()) << "the still alone";
            const bool still = !damaged || c.still;
            EXPECT_TRUE(QTest::qWaitFor([&] { return still == !cell->imageView()->image().isNull(); }, 3000));
            // The narration loads only once the video shows, so it also stays silent without one.
            // In the case with no video, step 2 still has its narration file, yet false is
            // expected.
            const bool narration = video && (!damaged || c.narration);
            // The result of the wait is itself compared: up to 5 s for a narration that must come,
            // 800 ms of silence for one that must not.
            EXPECT_EQ(QTest::qWaitFor([&] { return narrationPlays(cell); }, narration ? 5000 : 800), narration);
        }
        EXPECT_TRUE(KTAlertView::openAlerts().isEmpty()) << "nothing to tell the user";
    }
}

TEST_F(ClassPlayerTest, OnAPhoneHoldingTheDeviceUprightClosesThePlayer)
{
    for (const auto &idiom : idioms) {
        SCOPED_TRACE(idiom.name);
        // Set before the window opens, because the round before ended upright; the later switch to
        // portrait is then a real change in both rounds.
        KTDeviceOrientation::set(Qt::LandscapeOrientation);
        PlayerWindow screen(recipe, idiom.idiom);
        ASSERT_TRUE(screen.waitUntilPlaying(0));
        KTDeviceOrientation::set(Qt::PortraitOrientation);
        const bool closes = idiom.idiom == KTIdiom::Phone;
        // One wait serves both outcomes: on a phone it ends as soon as the player has left the
        // stack, on a tablet it must run out its 1.5 s with the player still on top.
        EXPECT_EQ(QTest::qWaitFor([&] { return screen.window.navigation()->topViewController() != screen.player; }, 1500), closes);
    }
}
