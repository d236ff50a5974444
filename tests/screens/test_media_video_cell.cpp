// The featured card's preview, played by its video cell in a real X display (registered with
// XVFB): activation scales the card up and loops the preview, whose frames reach the video
// item's sink; the source changes only with the address, and no address hides the video.
#include "RecipeCardScene.h"
#include "MediaPlayerOf.h"
#include "screens/KTVideoOutputPool.h"

#include <QGuiApplication>
#include <QMediaPlayer>
#include <QPropertyAnimation>
#include <QVideoFrame>
#include <QVideoSink>

namespace {
// Whether a frame shows a picture rather than black (the sample previews are bright).
bool isLit(const QVideoFrame &frame)
{
    const QImage image = frame.toImage();
    if (image.isNull())
        return false;
    int lit = 0;
    for (int y = 0; y < image.height(); y += 8) {
        for (int x = 0; x < image.width(); x += 8)
            lit += qGray(image.pixel(x, y)) > 48;
    }
    return lit > 20;
}

// The card's sizes as it changes them, and how long its scale animation ran to reach `target`
// by the animation's own clock. Under Xvfb frames come faster than the display rate the
// animation driver steps by, so wall-clock lengths move with the frame rate; the animation's
// time does not.
struct ScaleTrace {
    ScaleTrace(KTFeaturedRecipeViewCell *card, qreal target)
    {
        QObject::connect(card, &QQuickItem::scaleChanged, card, [this, card, target] {
            if (!qFuzzyCompare(card->scale(), target)) {
                ++between;
                videoWhileChanging = videoWhileChanging || !card->videoUrl().isEmpty();
                return;
            }
            if (reachedMs >= 0)
                return;
            reachedMs = 0;
            for (const QPropertyAnimation *animation : card->findChildren<QPropertyAnimation *>()) {
                if (animation->targetObject() == card && animation->propertyName() == "scale")
                    reachedMs = std::max<qint64>(reachedMs, animation->currentTime());
            }
        });
    }
    qint64 reachedMs = -1;
    int between = 0;
    bool videoWhileChanging = false;
};

bool isPlaying(const KTVideoCell *cell)
{
    return mediaPlayerOf(cell->videoPlayer()) && mediaPlayerOf(cell->videoPlayer())->playbackState() == QMediaPlayer::PlayingState;
}
}

using VideoCell = RecipeCardTest;

TEST_F(VideoCell, AnActiveFeaturedCardLoopsItsPreviewUntilItTurnsInactive)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "registered with XVFB, so it runs under Xvfb";
    RecipeCardScene scene;
    ASSERT_TRUE(scene.isReady()) << scene.capture.errors().toStdString();
    const auto recipe = recipes(1).constFirst();
    ASSERT_TRUE(downloadFiles(recipe));
    scene.showFeatured({recipe});
    KTFeaturedRecipeViewCell *card = scene.featuredCard(0);
    ASSERT_TRUE(card);

    // 0.3 s to grow, 0.5 s to shrink.
    ScaleTrace growing(card, 1.1);
    card->setActive(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return isPlaying(card); }, 5000));
    EXPECT_DOUBLE_EQ(card->scale(), 1.1);
    EXPECT_GT(growing.between, 0) << "grows gradually";
    EXPECT_FALSE(growing.videoWhileChanging) << "the preview waits for the card to be grown";
    EXPECT_EQ(card->videoUrl(), recipe->loopUrl());
    EXPECT_TRUE(card->isVideoVisible());
    QMediaPlayer *player = mediaPlayerOf(card->videoPlayer());
    QVideoSink *sink = player->videoSink();
    ASSERT_TRUE(sink) << "the player draws into the card's video item";

    // Past the preview's end (2.4 s) it starts again from the beginning, still playing.
    int frames = 0, framesAfterRestart = 0;
    qint64 furthest = 0;
    bool restarted = false;
    // Goes before the counters do, so a late frame never writes to them. Frames are counted
    // here and one is looked at afterwards: reading every GL frame back on the GUI thread can
    // hold the pipeline up when the process runs slowly, as under the sanitizers.
    QObject watch;
    QObject::connect(sink, &QVideoSink::videoFrameChanged, &watch, [&](const QVideoFrame &frame) {
        if (!frame.isValid())
            return;
        ++frames;
        framesAfterRestart += restarted;
    });
    QObject::connect(player, &QMediaPlayer::positionChanged, &watch, [&](qint64 position) {
        furthest = std::max(furthest, position);
        restarted = restarted || (furthest > 1500 && position < 1000);
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return restarted && framesAfterRestart > 3; }, 8000))
        << "furthest " << furthest << " ms, " << frames << " frames, " << framesAfterRestart << " after the restart";
    EXPECT_TRUE(isLit(sink->videoFrame())) << "the frames show the preview";
    EXPECT_TRUE(isPlaying(card));
    EXPECT_EQ(player, mediaPlayerOf(card->videoPlayer())) << "one player for the cell's life";
    scene.capture.save(QStringLiteral("recipe-cards-featured-active"));

    ScaleTrace shrinking(card, 1.0);
    card->setActive(false);
    EXPECT_EQ(player->playbackState(), QMediaPlayer::PausedState);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shrinking.reachedMs >= 0; }, 3000));
    EXPECT_GT(shrinking.between, 0) << "shrinks gradually";
    EXPECT_GT(double(shrinking.reachedMs), 1.3 * double(growing.reachedMs)) << "and more slowly than it grew";
    EXPECT_EQ(player->playbackState(), QMediaPlayer::PausedState);
}

TEST_F(VideoCell, TheSourceChangesOnlyWithTheAddressAndNoAddressHidesTheVideo)
{
    RecipeCardScene scene;
    ASSERT_TRUE(scene.isReady()) << scene.capture.errors().toStdString();
    const auto recipe = recipes(1).constFirst();
    ASSERT_TRUE(downloadFiles(recipe));
    scene.showFeatured({recipe});
    KTFeaturedRecipeViewCell *card = scene.featuredCard(0);
    ASSERT_TRUE(card);
    card->setActive(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return isPlaying(card) && mediaPlayerOf(card->videoPlayer())->position() > 600; }, 5000));
    QMediaPlayer *player = mediaPlayerOf(card->videoPlayer());

    // A load goes through LoadingMedia; a video played as it loaded may still report itself
    // buffered later on.
    int loads = 0;
    QObject watch;
    QObject::connect(player, &QMediaPlayer::mediaStatusChanged, &watch,
                     [&](QMediaPlayer::MediaStatus status) { loads += status == QMediaPlayer::LoadingMedia; });
    const qint64 before = player->position();
    card->updateVideo(recipe->loopUrl());
    EXPECT_EQ(player->source(), recipe->loopUrl());
    EXPECT_GE(player->position(), before) << "the same address does not rewind";
    QTest::qWait(100);
    EXPECT_EQ(loads, 0) << "nor load the video again";
    EXPECT_TRUE(isPlaying(card));

    card->updateVideo(QUrl());
    EXPECT_TRUE(player->source().isEmpty());
    EXPECT_FALSE(card->isVideoVisible());
    ASSERT_TRUE(card->videoOutput());
    EXPECT_FALSE(card->videoOutput()->isVisible());
    EXPECT_FALSE(card->imageView()->image().isNull()) << "the still stays";
    card->play();
    EXPECT_FALSE(isPlaying(card)) << "nothing to play";
    scene.capture.save(QStringLiteral("recipe-cards-featured-no-video"));
}

// A spare is an item already placed in its window; the card takes one of its own window, and its
// preview's frames reach it as they reach an item made on the spot.
TEST_F(VideoCell, ACardTakesASpareVideoItemOfItsOwnWindowAndItsPreviewReachesIt)
{
    RecipeCardScene scene, otherScene;
    ASSERT_TRUE(scene.isReady() && otherScene.isReady());
    const auto recipe = recipes(1).constFirst();
    ASSERT_TRUE(downloadFiles(recipe));
    KTVideoOutputPool &pool = KTVideoOutputPool::shared();
    QQuickWindow *window = scene.capture.window();
    pool.prepare(window, qmlEngine(scene.capture.root()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pool.spareCount(window) == KTVideoOutputPool::kSpares; }, 5000));

    otherScene.showFeatured({recipe});
    KTFeaturedRecipeViewCell *otherCard = otherScene.featuredCard(0);
    ASSERT_TRUE(otherCard);
    otherCard->setActive(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return isPlaying(otherCard); }, 5000));
    EXPECT_EQ(pool.spareCount(window), KTVideoOutputPool::kSpares) << "another window's video makes its own item";
    EXPECT_EQ(otherCard->videoOutput()->window(), otherScene.capture.window());
    otherCard->setActive(false);

    scene.showFeatured({recipe});
    KTFeaturedRecipeViewCell *card = scene.featuredCard(0);
    ASSERT_TRUE(card);
    card->setActive(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return isPlaying(card); }, 5000));
    EXPECT_EQ(pool.spareCount(window), KTVideoOutputPool::kSpares - 1) << "the card's video item was a spare";
    QQuickItem *output = card->videoOutput();
    ASSERT_TRUE(output);
    EXPECT_EQ(output->parentItem(), card->imageView());
    EXPECT_EQ(output->size(), card->imageView()->size()) << "it fills the picture";
    QVideoSink *sink = mediaPlayerOf(card->videoPlayer())->videoSink();
    ASSERT_EQ(sink, output->property("videoSink").value<QVideoSink *>());
    int frames = 0;
    QObject watch;
    QObject::connect(sink, &QVideoSink::videoFrameChanged, &watch, [&](const QVideoFrame &frame) { frames += frame.isValid(); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return frames > 3; }, 5000));
    EXPECT_TRUE(isLit(sink->videoFrame()));
}

TEST_F(VideoCell, AFeaturedCardActivatedBeforeItsPreviewArrivedPlaysItOnArrival)
{
    RecipeCardScene scene;
    ASSERT_TRUE(scene.isReady()) << scene.capture.errors().toStdString();
    const auto recipe = recipes(2).constLast();
    server->control(QStringLiteral("hold"), {{QStringLiteral("path"), remotePath(*recipe, QStringLiteral("loop.mov"))}});
    scene.showFeatured({recipe});
    KTFeaturedRecipeViewCell *card = scene.featuredCard(0);
    ASSERT_TRUE(card);
    card->setActive(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return card->scale() == 1.1 && !card->imageView()->image().isNull(); }, 5000));
    QTest::qWait(100);
    EXPECT_TRUE(card->videoUrl().isEmpty()) << "grown, with the still only";
    EXPECT_TRUE(card->isObservingLoop());

    server->control(QStringLiteral("release"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return isPlaying(card); }, 10000));
    EXPECT_EQ(card->videoUrl(), recipe->loopUrl());
    EXPECT_FALSE(card->isObservingLoop());
}
