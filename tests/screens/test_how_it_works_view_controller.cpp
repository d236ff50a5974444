// The promotional video: loaded and playing from its start whenever the screen appears,
// stopped and released when it goes. Checked through the player; video renders black offscreen,
// but the rest of the scene draws at each device size (<scene>-<idiom>.png in the output folder).
#include "SceneWindow.h"
#include "MediaPlayerOf.h"

#include "screens/KTHowItWorksViewController.h"
#include "presentation/KTMainNavController.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QMediaPlayer>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

namespace {
// Pushes the video screen on a real window's navigation stack and watches the media player behind
// it from appearance to removal, then draws the screen at each device size. The first test shows
// the screen twice, waiting for the media to load and the position to move before it pops the
// screen and checks the stop and the release. A loaded, buffering or buffered status is accepted
// as loaded, because a playing video can leave the first of them before the test polls it.
bool isLoaded(QMediaPlayer::MediaStatus status)
{
    return status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia
        || status == QMediaPlayer::BufferingMedia;
}
}

TEST(HowItWorksScreen, PlaysFromTheStartOnEveryAppearanceAndStopsWhenItGoes)
{
    SceneWindow scenes;
    auto *navigation = scenes.navigation();
    ASSERT_TRUE(navigation);
    for (int appearance = 0; appearance < 2; ++appearance) {
        SCOPED_TRACE(appearance);
        auto *screen = qobject_cast<KTHowItWorksViewController *>(scenes.push(QStringLiteral("KTHowItWorksViewController")));
        ASSERT_TRUE(screen);
        // The guarded pointer turns null when the player is deleted, which lets the last check of
        // the loop see the release without touching freed memory.
        QPointer<QMediaPlayer> player = mediaPlayerOf(screen->player());
        ASSERT_TRUE(player);
        EXPECT_EQ(player->source(), QUrl(QStringLiteral("qrc:/video/SavorlanePromoVideo.mp4")));
        EXPECT_EQ(player->videoOutput(), screen->videoOutput());
        EXPECT_TRUE(QTest::qWaitFor([&] { return isLoaded(player->mediaStatus()); }, 10000))
            << "media status " << player->mediaStatus() << ": " << player->errorString().toStdString();
        EXPECT_EQ(player->playbackState(), QMediaPlayer::PlayingState);
        EXPECT_TRUE(QTest::qWaitFor([&] { return player->position() > 200; }, 5000)) << "the video advances";
        // The position is read after the waits above, so the bound leaves room for the playing
        // time they let pass.
        EXPECT_LT(player->position(), 2500) << "each appearance starts from the beginning";

        // The spy is attached while the video plays, so the first change it records is the one
        // caused by the pop.
        QSignalSpy states(player.data(), &QMediaPlayer::playbackStateChanged);
        navigation->popViewController(false);
        // Nothing runs the event loop between the pop and this check, so the stop has to be
        // signalled during the pop itself.
        ASSERT_FALSE(states.isEmpty());
        EXPECT_EQ(states.first().first().value<QMediaPlayer::PlaybackState>(), QMediaPlayer::StoppedState);
        EXPECT_TRUE(player.isNull()) << "the player is released when the screen goes";
    }
}

TEST(HowItWorksScreen, DrawsAtBothSizes)
{
    const std::pair<const char *, QSize> sizes[] = {{"phone", SceneWindow::kPhone}, {"tablet", SceneWindow::kTablet}};
    for (const auto &[idiom, size] : sizes) {
        SCOPED_TRACE(idiom);
        SceneWindow window(size);
        ASSERT_TRUE(window.push(QStringLiteral("KTHowItWorksViewController")));
        const QImage shot = window.saveShot(QStringLiteral("KTHowItWorksViewController-") + QLatin1String(idiom));
        EXPECT_EQ(shot.size(), size);
        // A picture of the right size could still be blank, so the test also asks for enough
        // pixels that differ from the corner.
        EXPECT_GT(pixelsUnlikeTheCorner(shot), 500) << "the scene drew its content";
    }
}
