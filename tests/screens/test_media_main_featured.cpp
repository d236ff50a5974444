// The main screen's selected featured card plays its preview in a real X display (registered
// with XVFB): the decoded frames reach the card's video item and the window's picture shows them.
#include "MainScreenFixture.h"
#include "MediaPlayerOf.h"
#include "RemoteScreenTest.h"
#include "WindowPixels.h"

#include "files/KTFileManager.h"

#include <QGuiApplication>
#include <QMediaPlayer>
#include <QVideoFrame>
#include <QVideoSink>

namespace {
using WindowPixels::differenceFrom;
using WindowPixels::litPixels;

class MainScreenPreview : public RemoteScreenTest
{
protected:
    static void SetUpTestSuite()
    {
        RemoteScreenTest::SetUpTestSuite();
        KTFileManager::initialize();
        KTDataManager::updateData(nullptr);
        ASSERT_TRUE(QTest::qWaitFor([] { return !KTDataManager::isSyncing(); }, 60000));
        ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle(std::chrono::seconds(30)));
    }
};
}

TEST_F(MainScreenPreview, TheSelectedFeaturedCardPlaysItsPreviewOnScreen)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "registered with XVFB, so it runs under Xvfb";
    const auto current = KTRecipe::currentWeek();
    ASSERT_FALSE(current.isEmpty());
    current.first()->downloadAssets();
    ASSERT_TRUE(QTest::qWaitFor([&] { return current.first()->imageFile() && current.first()->loopFile(); }, 30000));

    MainScreenWindow screen;
    screen.show();
    KTFeaturedRecipeViewCell *card = screen.featuredCell(0);
    ASSERT_TRUE(card);
    ASSERT_TRUE(card->isActive()) << "the first card is the selected one";
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return mediaPlayerOf(card->videoPlayer()) && mediaPlayerOf(card->videoPlayer())->playbackState() == QMediaPlayer::PlayingState;
    }, 10000));
    QQuickItem *video = card->videoOutput();
    ASSERT_TRUE(video);
    QVideoSink *sink = mediaPlayerOf(card->videoPlayer())->videoSink();
    ASSERT_TRUE(sink);
    int frames = 0;
    // Goes before the counter does, so a late frame never writes to it. The frames are only
    // counted: reading a GL frame back on the GUI thread for each one (as `toImage` does) can
    // hold the video pipeline up when the process runs slowly, as under the sanitizers.
    QObject watch;
    QObject::connect(sink, &QVideoSink::videoFrameChanged, &watch, [&](const QVideoFrame &frame) { frames += frame.isValid(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames > 5; }, 30000)) << "frames reach the card's video item";

    // The window's picture shows, in the video item's place, the frame the player decoded.
    screen.settle();
    const QImage shot = screen.window.saveShot(QStringLiteral("main-featured-preview-phone"));
    const QImage frame = sink->videoFrame().toImage();
    ASSERT_FALSE(frame.isNull());
    EXPECT_GT(litPixels(shot, *video), 500) << "lit in the video area";
    EXPECT_LT(differenceFrom(shot, *video, frame), 16) << "the decoded frame is what the window shows";
}
