// Voice commands in the real class player on the downloaded sample class: spoken commands fed
// from files (made by espeak-ng) move, pause, play and replay it; the switch starts off.
#include "ClassPlayerFixture.h"
#include "SpokenAudio.h"

#include <QSignalSpy>

namespace {
// Speaks `word` after the wake word and feeds it to the player's voice control.
bool say(PlayerWindow &window, const QString &folder, const QString &word)
{
    // The wake word and the command are spoken as one phrase into one file; an empty path means no
    // speech was made, and the caller's ASSERT ends the test.
    const QString wav = SpokenAudio::speak(folder, QStringLiteral("Savorlane ") + word, QStringLiteral("en-us"), 160);
    if (wav.isEmpty())
        return false;
    // wait() counts only signals that arrive while it runs, so the command must be obeyed after
    // listenToFile() returns, within 30 s.
    QSignalSpy obeyed(window.player->voiceControl(), &KTVoiceControl::commandObeyed);
    window.player->voiceControl()->listenToFile(wav, false);
    return obeyed.wait(30000);
}
}

TEST_F(ClassPlayerTest, VoiceIsOffUntilSwitchedOnAndItsSwitchIsNamed)
{
    PlayerWindow window(recipe);
    ASSERT_TRUE(window.waitUntilPlaying(0));
    KTVoiceControl *voice = window.player->voiceControl();
    ASSERT_TRUE(voice);
    // The opening step is already playing here, so starting a class does not switch listening on.
    EXPECT_FALSE(voice->isListening());
    auto *button = window.player->findChild<QQuickItem *>(QStringLiteral("voiceButton"));
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->property("text").toString(), QStringLiteral("Voice off"));
}

TEST_F(ClassPlayerTest, SpokenCommandsDriveThePlayer)
{
    SKIP_UNLESS_INSTALLED(SpokenAudio::toolsInstalled(), "espeak-ng or sox");
    const QString folder = TestSupport::makeTempDir(QStringLiteral("voice"));
    PlayerWindow window(recipe);
    ASSERT_TRUE(window.waitUntilPlaying(0));

    // say() only tells that some command was obeyed; the wait after it proves which, taking the
    // steps 0, 1, 2 and back to 1.
    ASSERT_TRUE(say(window, folder, QStringLiteral("next")));
    EXPECT_TRUE(window.waitUntilPlaying(1));
    ASSERT_TRUE(say(window, folder, QStringLiteral("next")));
    EXPECT_TRUE(window.waitUntilPlaying(2));
    ASSERT_TRUE(say(window, folder, QStringLiteral("back")));
    EXPECT_TRUE(window.waitUntilPlaying(1));

    // Fetched after "back", since the remaining commands all act on step 1's cell.
    KTStepByStepCell *cell = window.player->currentCell();
    ASSERT_TRUE(say(window, folder, QStringLiteral("pause")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !videoPlays(cell) && !narrationPlays(cell); }, 5000));
    ASSERT_TRUE(say(window, folder, QStringLiteral("play")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return videoPlays(cell); }, 5000));

    // Lets the narration get past 1000 ms; otherwise the position check below could pass without
    // any replay.
    QTest::qWait(1500);
    ASSERT_TRUE(say(window, folder, QStringLiteral("repeat")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return narrationPlays(cell) && positionOf(cell->audioPlayer()) < 1000; }, 5000));
    EXPECT_EQ(window.player->currentStep(), 1);
}
