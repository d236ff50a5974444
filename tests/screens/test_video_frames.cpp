// In a real X display (the XVFB option) the promotional video's frames reach the screen:
// offscreen they stay black, so only here can a picture of the player show them.
#include "SceneWindow.h"
#include "MediaPlayerOf.h"

#include "screens/KTHowItWorksViewController.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMediaPlayer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace {
// Pixels of the item's area that are clearly not black (the test pattern is mostly bright).
int litPixels(const QImage &shot, const QQuickItem &item)
{
    const QRect area = item.mapRectToScene(QRectF(0, 0, item.width(), item.height())).toAlignedRect() & shot.rect();
    int lit = 0;
    for (int y = area.top(); y <= area.bottom(); y += 2) {
        for (int x = area.left(); x <= area.right(); x += 2)
            lit += qGray(shot.pixel(x, y)) > 48;
    }
    return lit;
}
}

TEST(VideoFrames, ThePromotionalVideoDrawsInARealDisplay)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "registered with XVFB, so it runs under Xvfb";
    SceneWindow scenes;
    auto *screen = qobject_cast<KTHowItWorksViewController *>(scenes.push(QStringLiteral("KTHowItWorksViewController")));
    ASSERT_TRUE(screen);
    QMediaPlayer *player = mediaPlayerOf(screen->player());
    ASSERT_TRUE(player);
    auto *video = qobject_cast<QQuickItem *>(screen->videoOutput());
    ASSERT_TRUE(video);
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->position() > 600; }, 15000))
        << "media status " << player->mediaStatus() << ": " << player->errorString().toStdString();
    int lit = 0;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (lit = litPixels(scenes.saveShot(QStringLiteral("video-frames-phone")), *video)) > 500; }, 5000))
        << lit << " lit pixels in the video's area";
}
