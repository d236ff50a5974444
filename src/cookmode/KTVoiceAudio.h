#pragma once

#include <QByteArray>
#include <QString>

// The recognizer's input: 16 kHz mono 16-bit little-endian PCM.
namespace KTVoiceAudio {
inline constexpr int kSampleRate = 16000;
inline constexpr int kBytesPerSample = 2;
// 100 ms of audio: how much a feed hands the decoder at a time.
inline constexpr int kChunkSamples = kSampleRate / 10;

// The samples of a RIFF/WAVE file in that format, or empty with `error` saying why.
QByteArray readWav(const QString &path, QString *error);
}
