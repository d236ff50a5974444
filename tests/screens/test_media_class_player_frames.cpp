// The class player's step video on screen, in a real X display (registered with XVFB): the
// decoded frames reach the current step's video item and the window's picture shows them over
// the step's still.
#include "ClassPlayerFixture.h"
#include "WindowPixels.h"

#include <QGuiApplication>
#include <QVideoFrame>
#include <QVideoSink>

TEST_F(ClassPlayerTest, TheCurrentStepsVideoIsWhatTheWindowShows)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "registered with XVFB, so it runs under Xvfb";
    PlayerWindow screen(recipe, KTIdiom::Tablet);
    ASSERT_TRUE(screen.waitUntilPlaying(0));
    screen.player->setCurrentStep(2, true);
    ASSERT_TRUE(screen.waitUntilPlaying(2));
    KTStepByStepCell *cell = screen.player->currentCell();
    QVideoSink *sink = mediaPlayerOf(cell->videoPlayer())->videoSink();
    ASSERT_TRUE(sink) << "the player draws into the step's video item";
    int frames = 0;
    QObject::connect(sink, &QVideoSink::videoFrameChanged, cell, [&](const QVideoFrame &frame) { frames += frame.isValid(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames > 5; }, 10000)) << "frames reach the step's video item";

    screen.settle();
    const QImage shot = screen.window.saveShot(QStringLiteral("class-player-video-tablet"));
    const QImage frame = sink->videoFrame().toImage();
    ASSERT_FALSE(frame.isNull());
    EXPECT_GT(WindowPixels::litPixels(shot, *cell->videoOutput()), 500) << "lit in the video area";
    // Above the caption's scrim and left of the replay button.
    EXPECT_LT(WindowPixels::differenceFrom(shot, *cell->videoOutput(), frame, QRectF(0, 0, 0.8, 0.6)), 16)
        << "the decoded frame is what the window shows";
    QObject::disconnect(sink, nullptr, cell, nullptr);
}
