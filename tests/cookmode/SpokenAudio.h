#pragma once

#include <QString>
#include <QStringList>

// Test audio for the recognizer, made on the spot by espeak-ng and sox: 16 kHz mono 16-bit WAV
// files with a faint noise floor, as a microphone in a quiet room gives (espeak-ng's digital
// silence is nothing a microphone ever hears).
namespace SpokenAudio {
// Whether espeak-ng and sox are there.
bool toolsInstalled();
// `text` spoken by `voice` at `wordsPerMinute`, trimmed to the speech and padded with `pad`
// seconds of silence at each end; empty when the tools fail.
QString speak(const QString &folder, const QString &text, const QString &voice, int wordsPerMinute, double pad = 0.5);
// `seconds` of sox's synth `kind` ("whitenoise", "pinknoise", "brownnoise") at `volume`, or
// of the noise floor alone for kind "silence".
QString noise(const QString &folder, const QString &kind, double seconds, double volume);
// One file with every narration of the sample class in `packageZip` (a steps.zip), in order.
QString classNarrations(const QString &folder, const QString &packageZip);
// The class packages of the sample catalogue.
QStringList sampleClassPackages();
double durationSeconds(const QString &wav);
}
