// The hype clip's remux: tracks of two files into one MP4, copied as they are.
#include "MediaTools.h"
#include "TestSupport.h"

#include "platform/KTDispatch.h"
#include "files/KTMediaComposition.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {
using MediaTools::Stream;

// The codec tells which source a track was taken from: mp3 sound can only be that of tone.mp3,
// while the sound inside talking.mp4 is aac.
const Stream kMpeg4Video{QStringLiteral("video"), QStringLiteral("mpeg4")};
const Stream kH264Video{QStringLiteral("video"), QStringLiteral("h264")};
const Stream kMp3Audio{QStringLiteral("audio"), QStringLiteral("mp3")};
const Stream kAacAudio{QStringLiteral("audio"), QStringLiteral("aac")};

class MediaCompositionTest : public ::testing::Test
{
protected:
    // One second each: an MPEG-4 video in AVI (whose codec tag MP4 does not use), an H.264 clip
    // that has its own AAC sound, an MP3 tone, an AAC tone and a PCM tone (which MP4 cannot carry).
    static void SetUpTestSuite()
    {
        // Made once for the whole suite. file() dereferences this pointer, so it works only
        // between here and TearDownTestSuite.
        folder = new QString(TestSupport::makeTempDir(QStringLiteral("media")));
        const QString testVideo = QStringLiteral("testsrc=s=64x48:r=10:d=1");
        const QString tone = QStringLiteral("sine=frequency=440:duration=1");
        // The chain stops at the first ffmpeg run that fails and leaves made false, so later files
        // may then be missing too.
        made = MediaTools::ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), testVideo,
                                   QStringLiteral("-c:v"), QStringLiteral("mpeg4"), file(QStringLiteral("clip.avi"))})
            && MediaTools::ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), testVideo,
                                   QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), tone,
                                   QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-c:a"), QStringLiteral("aac"),
                                   QStringLiteral("-shortest"), file(QStringLiteral("talking.mp4"))})
            && MediaTools::ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), tone,
                                   QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), file(QStringLiteral("tone.mp3"))})
            && MediaTools::ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), tone,
                                   QStringLiteral("-c:a"), QStringLiteral("aac"), file(QStringLiteral("tone.m4a"))})
            && MediaTools::ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), tone, file(QStringLiteral("tone.wav"))});
        QFile text(file(QStringLiteral("notes.txt")));
        made = made && text.open(QIODevice::WriteOnly) && text.write("not a movie at all\n") > 0;
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }
    // SetUpTestSuite only records a failure. Checking it here stops each test with the reason,
    // before it trips over missing files.
    void SetUp() override { ASSERT_TRUE(made) << "the ffmpeg command line could not make the test media"; }

    static QString file(const QString &name) { return *folder + QLatin1Char('/') + name; }
    static QUrl local(const char *name) { return name ? QUrl::fromLocalFile(file(QString::fromLatin1(name))) : QUrl(); }

    static inline QString *folder = nullptr;
    static inline bool made = false;
};

// One row for both tables below. An empty URL means that this source is not given; expected lists
// the streams in file order, video before audio, and stays empty in the rows that must fail.
struct RemuxCase {
    const char *label;
    QUrl video;
    QUrl audio;
    QList<Stream> expected;
};

TEST_F(MediaCompositionTest, CopiesTheFirstVideoAndFirstAudioTrackWithoutReencoding)
{
    // talking.mp4 carries both kinds of track: in the second row its own sound must give way to
    // tone.mp3, and in the third only its sound is used. The last row spells resources in two
    // ways, as a qrc URL and as a local file URL of a ":/" path.
    const RemuxCase cases[] = {
        {"video and audio", local("clip.avi"), local("tone.mp3"), {kMpeg4Video, kMp3Audio}},
        {"only the video track of a clip with sound", local("talking.mp4"), local("tone.mp3"), {kH264Video, kMp3Audio}},
        {"only the audio track of a clip with pictures", local("clip.avi"), local("talking.mp4"), {kMpeg4Video, kAacAudio}},
        {"video alone", local("clip.avi"), {}, {kMpeg4Video}},
        {"audio alone", {}, local("tone.m4a"), {kAacAudio}},
        {"bundled resources", QUrl(QStringLiteral("qrc:/resources/hype/video.mp4")),
         QUrl::fromLocalFile(QStringLiteral(":/resources/hype/audio.m4a")), {kH264Video, kAacAudio}},
    };
    for (const RemuxCase &c : cases) {
        SCOPED_TRACE(c.label);
        const QString target = file(QStringLiteral("out.mp4"));
        // All rows write to the same name. Without the removal, probe() could be reading the
        // result of the row before.
        QFile::remove(target);
        QString error;
        // The extra parentheses are needed: braces do not hide the comma from the preprocessor,
        // which would split the macro's argument there.
        ASSERT_TRUE((KTMediaComposition{c.video, c.audio}.exportSynchronously(target, &error))) << error.toStdString();
        const auto probe = MediaTools::probe(target);
        ASSERT_TRUE(probe.readable);
        EXPECT_TRUE(probe.container.contains(QLatin1String("mp4")));
        EXPECT_EQ(probe.streams, c.expected);
        // The media made for this suite lasts one second. The limits leave room for encoder
        // padding but catch a clip that is nearly empty or twice as long.
        EXPECT_GT(probe.seconds, 0.8);
        EXPECT_LT(probe.seconds, 1.5);
        EXPECT_FALSE(QFile::exists(target + QStringLiteral(".part")));
    }
}

// The rows fail for different reasons: no source at all, a source that cannot be opened or is no
// media, the wanted kind of track missing, and a sound format that MP4 does not take. Each must
// give an error text and leave neither the target nor its ".part" file.
TEST_F(MediaCompositionTest, FailsWithAReasonAndLeavesNoFile)
{
    const RemuxCase cases[] = {
        {"nothing to compose", {}, {}, {}},
        {"missing video", local("absent.mp4"), local("tone.mp3"), {}},
        {"audio that is not media", local("clip.avi"), local("notes.txt"), {}},
        {"no video track in the video source", local("tone.mp3"), {}, {}},
        {"no audio track in the audio source", {}, local("clip.avi"), {}},
        {"a track MP4 cannot carry", local("clip.avi"), local("tone.wav"), {}},
        {"not a local file", QUrl(QStringLiteral("http://127.0.0.1:9/clip.mp4")), {}, {}},
        {"missing resource", QUrl(QStringLiteral("qrc:/resources/hype/absent.mp4")), {}, {}},
    };
    for (const RemuxCase &c : cases) {
        SCOPED_TRACE(c.label);
        const QString target = file(QStringLiteral("failed.mp4"));
        QString error;
        EXPECT_FALSE((KTMediaComposition{c.video, c.audio}.exportSynchronously(target, &error)));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(QFile::exists(target));
        EXPECT_FALSE(QFile::exists(target + QStringLiteral(".part")));
    }
}

TEST_F(MediaCompositionTest, AFailedExportKeepsTheOlderFile)
{
    const QString target = file(QStringLiteral("kept.mp4"));
    QFile older(target);
    ASSERT_TRUE(older.open(QIODevice::WriteOnly) && older.write("older") == 5);
    // Closing writes the buffered text to disk, so the export really meets an older file with
    // content.
    older.close();
    EXPECT_FALSE((KTMediaComposition{local("notes.txt"), {}}.exportSynchronously(target)));
    QFile kept(target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The content is compared because a file that had been emptied or half overwritten would still
    // exist.
    EXPECT_EQ(kept.readAll(), QByteArray("older"));
}

TEST_F(MediaCompositionTest, ExportsInTheBackgroundAndReportsOnTheMainQueue)
{
    // The target exists beforehand, so a successful export has to replace it, not merely create
    // it.
    const QString target = file(QStringLiteral("async.mp4"));
    QFile older(target);
    ASSERT_TRUE(older.open(QIODevice::WriteOnly) && older.write("older") == 5);
    older.close();
    int calls = 0;
    bool result = false, onMain = false;
    // The composition is a temporary that is gone when this statement ends, so the background work
    // cannot depend on it. The callback writes plain locals without atomics because it is due on
    // the main queue, which this thread runs in the wait below.
    KTMediaComposition{local("clip.avi"), local("tone.mp3")}.exportAsynchronously(target, [&](bool ok, const QString &) {
        ++calls;
        result = ok;
        onMain = KTDispatch::isMainThread();
    });
    ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle(std::chrono::seconds(30)));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(result);
    EXPECT_TRUE(onMain);
    EXPECT_EQ(MediaTools::probe(target).streams, (QList<Stream>{kMpeg4Video, kMp3Audio}));
}
}
