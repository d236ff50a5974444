#pragma once

#include "KTVoiceCommand.h"

#include <QByteArray>
#include <QString>

#include <optional>

class QIODevice;
class QObject;

// The command recognizer of the voice module, used on one thread. Loading the module (and with
// it PocketSphinx and Qt Multimedia) happens on the first decoder or microphone.
class KTVoiceDecoder
{
public:
    // The installed English acoustic model.
    static QString defaultModelDirectory();

    KTVoiceDecoder() = default;
    ~KTVoiceDecoder();
    KTVoiceDecoder(const KTVoiceDecoder &) = delete;
    KTVoiceDecoder &operator=(const KTVoiceDecoder &) = delete;

    // KTVoiceError::None once ready; `detail` says what failed otherwise.
    KTVoiceError open(const QString &modelDirectory, QString *detail);
    // Decodes whole samples of `pcm` (16 kHz mono 16-bit); a command whose phrase ended in it,
    // timed from the first sample this decoder was given. `last` ends the feed.
    std::optional<KTHeardCommand> process(const QByteArray &pcm, bool last = false);

    // The default microphone started: the source (a child of `parent`, stopped by deleting it)
    // and the device to read; null with `error` and `detail` set when there is none.
    static QObject *startMicrophone(QObject *parent, QIODevice **device, KTVoiceError *error, QString *detail);

private:
    void *handle = nullptr;
};
