// The detail screen with the sample catalogue synced from the development service: the hype
// stream plays once over the picture and its last frame stays in the picture as it closes; a
// stream that shows no picture (sound only, or its segments failing) leaves the still.
#include "RecipeDetailFixture.h"

#include "MediaPlayerOf.h"
#include "screens/KTVideoOutputPool.h"

#include <QDateTime>

#include <QVideoFrame>
#include <QVideoSink>

#include <atomic>
#include <QVideoSink>

namespace {
// Syncs the catalogue at most once per process run as long as the data manager keeps its sync
// date, so the first test to run pays for it and the later ones reuse the data. The tests fetch a
// recipe with its still first, because what they compare at closing is that still against the
// picture the movie may have left.
class RecipeDetailRemote : public RecipeDetailTest
{
protected:
    void SetUp() override
    {
        RecipeDetailTest::SetUp();
        // A recorded date alone is not enough: the sync must also have stopped, or a test could
        // look up a recipe while data is still arriving. A timeout fails here in SetUp, and the
        // test body is then not run.
        if (!KTDataManager::lastUpdated()) {
            KTDataManager::updateData(nullptr);
            ASSERT_TRUE(QTest::qWaitFor([] { return KTDataManager::lastUpdated() && !KTDataManager::isSyncing(); }, 60000));
        }
    }
    // The synced recipe with its still on the device.
    static std::shared_ptr<KTRecipe> recipeWithStill(const QString &hrid)
    {
        auto recipe = KTRecipe::byId(hrid);
        if (!recipe)
            return nullptr;
        // The download finishes later, so the wait polls for the image file for up to 30 seconds.
        // Null comes back both for an unknown recipe and for a still that never arrived; callers
        // assert on it.
        recipe->downloadImageAssets();
        if (!QTest::qWaitFor([&] { return recipe->imageFile().has_value(); }, 30000))
            return nullptr;
        return recipe;
    }
    // In milliseconds. The -1 for a missing player keeps a wait for a position above 1000 from
    // being met.
    static qint64 position(QMediaPlayer *player) { return player ? player->position() : -1; }
};
}

TEST_F(RecipeDetailRemote, TheHypePlaysOnceOverThePictureAndItsLastFrameStaysAsItCloses)
{
    const auto recipe = recipeWithStill(QStringLiteral("roast-chicken-lemon"));
    ASSERT_TRUE(recipe);
    Screen screen;
    screen.host.main->showDetailViewForRecipe(recipe, QRectF(40, 180, 120, 68));
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.detail->movieLayer() && screen.detail->movieLayer()->isVisible(); }, 5000))
        << "the movie shows once the picture rests";
    QMediaPlayer *player = mediaPlayerOf(screen.detail->moviePlayer());
    ASSERT_TRUE(player);
    EXPECT_TRUE(screen.detail->hasVideo());
    auto *sink = screen.detail->movieLayer()->property("videoSink").value<QVideoSink *>();
    ASSERT_TRUE(sink);
    std::atomic<int> frames = 0;
    QObject::connect(sink, &QVideoSink::videoFrameChanged, sink, [&](const QVideoFrame &frame) {
        // An invalid frame carries no picture, so only valid ones count as the movie reaching the
        // layer.
        if (frame.isValid())
            ++frames;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return player->playbackState() == QMediaPlayer::PlayingState; }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return frames > 10; }, 10000)) << "the hype's frames reach the picture";

    // It plays to its end once and rests at its start.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.detail->isPlaying(); }, 15000));
    // Gives the player a moment to settle after the screen reports the end, before its state and
    // position are read.
    QTest::qWait(300);
    EXPECT_NE(player->playbackState(), QMediaPlayer::PlayingState);
    EXPECT_LT(position(player), 100);
    // The count is compared with itself half a second later. A difference of 0 or 1 passes, which
    // allows a single late frame; a stream playing again would deliver more.
    const int framesAtRest = frames;
    QTest::qWait(500);
    EXPECT_LE(frames - framesAtRest, 1) << "no second playing";

    // A tap plays it again; closing freezes the frame it had reached into the picture.
    screen.detail->_onMoviePress();
    // Waits until the movie is more than a second in, so the close happens in mid-play.
    ASSERT_TRUE(QTest::qWaitFor([&] { return position(player) > 1000; }, 10000));
    const QImage still = screen.detail->imageView()->image();
    screen.host.main->showDetailView(false);
    // Read straight after the closing call, with no wait between, so the frame must be in the
    // picture before that call returns. The later wait covers only the closing itself.
    const QImage frozen = screen.detail->imageView()->image();
    EXPECT_EQ(frozen.size(), QSize(320, 180)) << "the movie's frame, not the 640x360 still";
    EXPECT_NE(frozen, still);
    EXPECT_FALSE(screen.detail->movieLayer()->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.host.main->isDetailViewShowing(); }, 5000));
    // Once the detail view no longer shows, the screen must have let go of its player.
    EXPECT_EQ(screen.detail->moviePlayer(), nullptr);
}

// Runs the same recipe twice, first unmarked and then marked as downloaded, with a new screen and
// so a new window each time; spares are counted per window.
TEST_F(RecipeDetailRemote, ADownloadedClassesDetailMakesThePlayersVideoItemsOnceItsMovieHasEnded)
{
    const auto recipe = recipeWithStill(QStringLiteral("roast-chicken-lemon"));
    ASSERT_TRUE(recipe);
    KTVideoOutputPool &pool = KTVideoOutputPool::shared();
    for (const bool downloaded : {false, true}) {
        SCOPED_TRACE(downloaded ? "class on the device" : "class not downloaded");
        recipe->set(KTRecipe::Attribute::downloaded, downloaded ? QVariant(QDateTime::currentDateTime()) : QVariant());
        Screen screen;
        ASSERT_TRUE(screen.open(recipe));
        QQuickWindow *window = screen.detail->window();
        // Must come before the wait for the movie's end, since the spares may appear from then on.
        EXPECT_EQ(pool.spareCount(window), 0) << "nothing is made while the movie plays";
        ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.detail->isPlaying(); }, 15000));
        const int expected = downloaded ? KTVideoOutputPool::kSpares : 0;
        // The spares come one per event-loop turn; none must come for a class not downloaded.
        EXPECT_EQ(QTest::qWaitFor([&] { return pool.spareCount(window) == KTVideoOutputPool::kSpares; }, 3000), downloaded);
        // The wait above also gives false when only some of the spares were made. The exact count
        // tells that apart: 0 for a class not downloaded, kSpares for one that is.
        EXPECT_EQ(pool.spareCount(window), expected);
    }
    // Takes back the mark set in the second round, so the recipe does not stay downloaded for
    // later tests.
    recipe->set(KTRecipe::Attribute::downloaded, QVariant());
}

TEST_F(RecipeDetailRemote, AHypeThatShowsNoPictureLeavesTheStillAsItCloses)
{
    const struct {
        const char *what;
        const char *hrid;
        QStringList failing;  // content paths answered 404
    } cases[] = {
        {"sound only", "cast-iron-pizza", {}},
        {"its segments missing", "miso-glazed-salmon",
         {QStringLiteral("miso/glazed/salmon/hype/index0.ts"), QStringLiteral("miso/glazed/salmon/hype/index1.ts")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString &path : c.failing) {
            // Set before the screen opens, so the segments fail from the first request on. For
            // example, miso/glazed/salmon/hype/index0.ts is matched as
            // /content/miso/glazed/salmon/hype/index0.ts.
            server->control(QStringLiteral("rule"), {{QStringLiteral("path"), QString(QStringLiteral("/content/") + path)},
                                                     {QStringLiteral("fail"), 100},
                                                     {QStringLiteral("status"), 404}});
        }
        const auto recipe = recipeWithStill(QString::fromLatin1(c.hrid));
        ASSERT_TRUE(recipe);
        Screen screen;
        ASSERT_TRUE(screen.open(recipe));
        QMediaPlayer *player = mediaPlayerOf(screen.detail->moviePlayer());
        ASSERT_TRUE(player);
        // A moving position proves that the sound-only stream really plays, so its lack of a
        // picture is what is tested. With failing segments there is no progress to wait for, hence
        // the fixed two seconds.
        if (c.failing.isEmpty())
            EXPECT_TRUE(QTest::qWaitFor([&] { return position(player) > 1000; }, 10000)) << "its sound plays";
        else
            QTest::qWait(2000);
        const QImage still = screen.detail->imageView()->image();
        // Makes sure the full still is in place before closing; otherwise the comparison after it
        // could hold for two empty images.
        ASSERT_EQ(still.size(), QSize(640, 360));
        screen.host.main->showDetailView(false);
        EXPECT_EQ(screen.detail->imageView()->image(), still);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.host.main->isDetailViewShowing(); }, 5000));
        server->control(QStringLiteral("reset"));
    }
}
