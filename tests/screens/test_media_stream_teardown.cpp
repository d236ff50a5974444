// A streamed movie's player deleted at any moment of its download, as the detail screen does
// when it closes while its hype loads: many times over in one process, which must not crash.
// The players are made as the screens make them (the QtMultimedia QML module), prepared for
// streaming as the detail screen prepares its movie, over the development service's HLS hype.
#include "DevServer.h"
#include "screens/KTQmlSnippet.h"
#include "screens/KTStreamingSource.h"

#include <QFile>
#include <QMediaPlayer>
#include <QQmlEngine>
#include <QRandomGenerator>
#include <QTest>
#include <QVideoSink>

#include <gtest/gtest.h>

TEST(StreamTeardown, PlayersDeletedWhileTheirStreamDownloadsTakeNothingDown)
{
    DevServer server;
    ASSERT_TRUE(server.isRunning()) << server.errorString().toStdString();
    const QUrl hype = server.contentBase().resolved(QUrl(QStringLiteral("cast/iron/pizza/hype/index.m3u8")));

    ASSERT_TRUE(KTStreamingSource::prepare()) << "libsoup 2 is installed by scripts/setup";
    QQmlEngine engine;

    // Short lives: the fault hit when a player stopped inside one of its segments' downloads.
    QRandomGenerator delays(20270104);
    constexpr int rounds = 120;
    int loaded = 0;
    for (int round = 0; round < rounds; ++round) {
        std::unique_ptr<QObject> made(KTQmlSnippet::createPlayerWithSound(&engine, nullptr, QStringLiteral("a streaming player")));
        auto *player = qobject_cast<QMediaPlayer *>(made.get());
        ASSERT_TRUE(player);
        QVideoSink picture;
        player->setVideoSink(&picture);
        bool reachedMedia = false;
        QObject::connect(player, &QMediaPlayer::mediaStatusChanged, player, [&](QMediaPlayer::MediaStatus status) {
            reachedMedia = reachedMedia || status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia;
        });
        player->setSource(hype);
        player->play();
        QTest::qWait(int(delays.bounded(100)));
        loaded += reachedMedia;
        player->stop();
        made.reset();
    }
    EXPECT_GT(loaded, 0) << "some players went after their stream had started to load";
    QFile maps(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    EXPECT_FALSE(maps.readAll().contains("libsoup-3.0")) << "the streams went through libsoup 2";
}
