// The recognizer on spoken audio made here by espeak-ng: every command in several voices and
// speeds, and nothing from the sample classes' narrations, silence or noise.
#include "SpokenAudio.h"
#include "TestSupport.h"
#include "cookmode/KTKeywordSpotter.h"

#include <QDir>
#include <QProcess>
#include <QSignalSpy>

#include <cmath>

namespace {
// Keeps these defaults when no signal comes before the time limit, so `finished` false with error
// None means a timeout.
struct Heard {
    QList<KTHeardCommand> commands;
    bool finished = false;
    KTVoiceError error = KTVoiceError::None;
};

// Decodes a whole file as fast as it goes, as a microphone feed would be decoded.
Heard listen(const QString &wav, const QString &model = {})
{
    // The lambdas below write here by reference, so it is declared before the spotter and outlives
    // it.
    Heard heard;
    KTKeywordSpotter spotter;
    if (!model.isEmpty())
        spotter.setModelDirectory(model);
    // Connected before listening starts, so that even a failure raised inside listenToFile is
    // caught.
    QObject::connect(&spotter, &KTKeywordSpotter::commandHeard,
                     [&](KTVoiceCommand command, double end) { heard.commands << KTHeardCommand{command, end}; });
    QObject::connect(&spotter, &KTKeywordSpotter::finished, [&] { heard.finished = true; });
    QObject::connect(&spotter, &KTKeywordSpotter::failed, [&](KTVoiceError error, const QString &) { heard.error = error; });
    spotter.listenToFile(wav, false);
    // Either signal ends the wait, so an expected error does not cost the whole time limit.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return heard.finished || heard.error != KTVoiceError::None; }, 120000));
    return heard;
}

QString words(const QList<KTHeardCommand> &commands)
{
    QStringList list;
    for (const KTHeardCommand &command : commands)
        list << voiceCommandWord(command.command);
    return list.join(QLatin1Char(' '));
}

class KeywordSpotterTest : public ::testing::Test
{
protected:
    void SetUp() override { SKIP_UNLESS_INSTALLED(SpokenAudio::toolsInstalled(), "espeak-ng or sox"); }
    static QString folder()
    {
        // Made on first use and shared by the cases of this process, so their files sit side by
        // side and only the names keep them apart.
        static const QString dir = TestSupport::makeTempDir(QStringLiteral("voice"));
        return dir;
    }
};

// With the voices and speeds below this makes 5 × 3 × 3 = 45 files to speak and decode; one more
// command adds nine.
const KTVoiceCommand kCommands[] = {KTVoiceCommand::Next, KTVoiceCommand::Back, KTVoiceCommand::Repeat, KTVoiceCommand::Pause,
                                    KTVoiceCommand::Play};
const char *const kVoices[] = {"en-us", "en", "en-gb-x-rp"};
const int kSpeeds[] = {120, 160, 200};

}

// Every command once, in each voice and speed; the time given is where the command word ends.
TEST_F(KeywordSpotterTest, HearsEachCommandInSeveralVoicesAndSpeeds)
{
    constexpr double pad = 0.5;
    // Misses are collected so that one run reports them all, while a failed tool stops the case at
    // once.
    QStringList misses;
    int cases = 0;
    for (const char *voice : kVoices) {
        for (int speed : kSpeeds) {
            for (KTVoiceCommand command : kCommands) {
                const QString text = QStringLiteral("Savorlane ") + voiceCommandWord(command);
                const QString wav = SpokenAudio::speak(folder(), text, QString::fromLatin1(voice), speed, pad);
                ASSERT_FALSE(wav.isEmpty()) << qPrintable(text);
                const Heard heard = listen(wav);
                ++cases;
                const QString label = QStringLiteral("%1 %2 \"%3\"").arg(QString::fromLatin1(voice)).arg(speed).arg(text);
                // Only a single command, the right one, counts: the same word heard twice is a
                // miss as well. The size is tested first because first() needs a non-empty list.
                if (heard.commands.size() != 1 || heard.commands.first().command != command) {
                    misses << label + QStringLiteral(" -> [") + words(heard.commands) + QLatin1Char(']');
                    continue;
                }
                // The command is the last word and speak() trims to the speech, so the word ends
                // `pad` seconds before the file does. A file of 2.1 s gives 1.6, and 1.35 to 1.85
                // is accepted.
                const double spokenEnd = SpokenAudio::durationSeconds(wav) - pad;
                EXPECT_NEAR(heard.commands.first().endSeconds, spokenEnd, 0.25) << qPrintable(label);
            }
        }
    }
    EXPECT_TRUE(misses.isEmpty()) << misses.size() << " of " << cases << " not heard right:\n"
                                  << qPrintable(misses.join(QLatin1Char('\n')));
}

// The app's own narration never says the wake word: a whole class of it moves nothing.
TEST_F(KeywordSpotterTest, SampleClassNarrationsTriggerNothing)
{
    const QStringList packages = SpokenAudio::sampleClassPackages();
    // An empty list would let the loop pass without testing anything.
    ASSERT_FALSE(packages.isEmpty());
    for (const QString &package : packages) {
        const QString wav = SpokenAudio::classNarrations(folder(), package);
        ASSERT_FALSE(wav.isEmpty()) << qPrintable(package);
        const Heard heard = listen(wav);
        // A run that failed early would also have no commands; requiring `finished` rules that
        // out.
        EXPECT_TRUE(heard.finished);
        EXPECT_TRUE(heard.commands.isEmpty()) << qPrintable(package) << " -> " << qPrintable(words(heard.commands));
    }
}

TEST_F(KeywordSpotterTest, SilenceAndKitchenNoiseTriggerNothing)
{
    // The volume is a factor on full scale and has no effect on "silence". Pink noise comes loud
    // and faint.
    const struct {
        const char *kind;
        double volume;
    } cases[] = {{"silence", 0}, {"whitenoise", 0.3}, {"pinknoise", 0.3}, {"brownnoise", 0.5}, {"pinknoise", 0.05}};
    for (const auto &sound : cases) {
        const QString wav = SpokenAudio::noise(folder(), QString::fromLatin1(sound.kind), 30, sound.volume);
        ASSERT_FALSE(wav.isEmpty());
        const Heard heard = listen(wav);
        EXPECT_TRUE(heard.finished) << sound.kind;
        EXPECT_TRUE(heard.commands.isEmpty()) << sound.kind << " " << sound.volume << " -> " << qPrintable(words(heard.commands));
    }
}

// What cannot start is a value the caller sees, never a crash.
TEST_F(KeywordSpotterTest, MissingModelOrBadAudioIsAnError)
{
    // If the tools fail, this path is empty and the sox call below fails its ASSERT.
    const QString speech = SpokenAudio::speak(folder(), QStringLiteral("Savorlane next"), QStringLiteral("en-us"), 160);
    const QString eightKilohertz = QDir(folder()).filePath(QStringLiteral("narrow.wav"));
    ASSERT_EQ(QProcess::execute(QStringLiteral("sox"), {speech, QStringLiteral("-r"), QStringLiteral("8000"), eightKilohertz}), 0);
    // The audio is good here, so only the model can be at fault. Further down, a missing file
    // gives the same BadAudio as a wrong sample rate.
    EXPECT_EQ(listen(speech, folder() + QStringLiteral("/no-model")).error, KTVoiceError::ModelMissing);
    EXPECT_EQ(listen(eightKilohertz).error, KTVoiceError::BadAudio);
    EXPECT_EQ(listen(folder() + QStringLiteral("/missing.wav")).error, KTVoiceError::BadAudio);
}

// This machine may have no microphone: then listening fails with that reason and stops.
TEST_F(KeywordSpotterTest, MicrophoneListensOrSaysWhyNot)
{
    KTKeywordSpotter spotter;
    QSignalSpy failed(&spotter, &KTKeywordSpotter::failed);
    spotter.listenToMicrophone();
    // wait() sees only signals sent while it runs, so a failure has to come through the event
    // loop, not from within listenToMicrophone. Three seconds without one must leave the spotter
    // listening.
    if (failed.wait(3000)) {
        EXPECT_EQ(failed.first().at(0).value<KTVoiceError>(), KTVoiceError::NoMicrophone);
        EXPECT_FALSE(spotter.isListening());
    } else {
        EXPECT_TRUE(spotter.isListening());
    }
}

// Once stopped, a feed still being decoded reports nothing more.
TEST_F(KeywordSpotterTest, NothingArrivesAfterStop)
{
    const QString speech = SpokenAudio::speak(folder(), QStringLiteral("Savorlane back"), QStringLiteral("en-us"), 160);
    KTKeywordSpotter spotter;
    QSignalSpy heard(&spotter, &KTKeywordSpotter::commandHeard);
    QSignalSpy finished(&spotter, &KTKeywordSpotter::finished);
    spotter.listenToFile(speech, true);
    // Stopped before the test has run the event loop, so a signal already queued could arrive only
    // during the wait below.
    spotter.stop();
    EXPECT_FALSE(spotter.isListening());
    // A pass takes the full 3.5 s. The wait also runs the event loop, so commandHeard has to be
    // counted after it.
    EXPECT_FALSE(finished.wait(3500));
    EXPECT_EQ(heard.count(), 0);
}
