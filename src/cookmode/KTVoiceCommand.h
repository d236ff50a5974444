#pragma once

#include <QMetaType>
#include <QString>

#include <optional>

// What a person can tell the class player by voice.
enum class KTVoiceCommand { Next, Back, Repeat, Pause, Play };

// The wake word every command starts with: the app's narration never says it, so what the
// player itself says cannot move the player.
inline constexpr const char *kVoiceWakeWord = "savorlane";

// The command of what the decoder read ("savorlane next"), or none.
std::optional<KTVoiceCommand> voiceCommandForPhrase(const QString &phrase);
// The command's word, as the phrases and the log write it.
QString voiceCommandWord(KTVoiceCommand command);

// A command heard, with the time in the audio at which its last word ended.
struct KTHeardCommand {
    KTVoiceCommand command = KTVoiceCommand::Next;
    double endSeconds = 0;
};

// Why listening stopped or could not start.
enum class KTVoiceError {
    None,
    ModuleMissing,  // the recognizer's module did not load
    ModelMissing,   // the acoustic model, the pronunciations or the grammar are not there
    NoMicrophone,   // no audio input, or it refused to start
    BadAudio,       // a file feed that is not 16 kHz mono 16-bit PCM WAV
};

Q_DECLARE_METATYPE(KTVoiceCommand)
Q_DECLARE_METATYPE(KTVoiceError)
