/*
 * Feeds 16-bit audio from the microphone or a WAV file to one recognizer and passes on each
 * command it hears. Both feeds open the recognizer first, and nothing is decoded if that fails.
 * Microphone data arrives through readyRead; a file goes through in a loop or on timer ticks. All
 * paths end in decode, which calls the heard callback.
 */
#include "KTVoiceWorker.h"

#include "KTVoiceAudio.h"

#include <QIODevice>
#include <QTimer>

KTVoiceWorker::KTVoiceWorker(QString modelDirectory, Callbacks callbacks)
    : modelDirectory(std::move(modelDirectory))
    , callbacks(std::move(callbacks))
{
}

// Left to its QObject parent, the microphone would go only after the decoder and the pending bytes
// were destroyed.
KTVoiceWorker::~KTVoiceWorker()
{
    // The microphone stops here, on the worker's thread.
    delete microphone.data();
}

bool KTVoiceWorker::openDecoder()
{
    QString detail;
    const KTVoiceError error = decoder.open(modelDirectory, &detail);
    if (error == KTVoiceError::None)
        return true;
    callbacks.failed(error, detail);
    return false;
}

void KTVoiceWorker::listenToMicrophone()
{
    if (!openDecoder())
        return;
    KTVoiceError error = KTVoiceError::None;
    QString detail;
    microphone = KTVoiceDecoder::startMicrophone(this, &microphoneDevice, &error, &detail);
    if (!microphone) {
        callbacks.failed(error, detail);
        return;
    }
    connect(microphoneDevice, &QIODevice::readyRead, this, &KTVoiceWorker::onMicrophoneData);
}

void KTVoiceWorker::onMicrophoneData()
{
    pending += microphoneDevice->readAll();
    // Clearing the lowest bit keeps whole 2-byte samples: of 3201 bytes, 3200 are decoded and 1
    // waits for the next read.
    const qsizetype whole = pending.size() & ~qsizetype(1);
    // Heard audio lives only as long as this call: nothing is kept or sent.
    decode(pending.left(whole));
    pending.remove(0, whole);
}

void KTVoiceWorker::listenToFile(const QString &path, bool realTime)
{
    QString detail;
    // Read before the decoder is opened, so an unusable file is reported without loading the
    // model.
    file = KTVoiceAudio::readWav(path, &detail);
    if (file.isEmpty()) {
        callbacks.failed(KTVoiceError::BadAudio, detail);
        return;
    }
    if (!openDecoder())
        return;
    if (realTime) {
        fileTimer = new QTimer(this);
        fileTimer->setTimerType(Qt::PreciseTimer);
        connect(fileTimer, &QTimer::timeout, this, &KTVoiceWorker::onFileTick);
        fileClock.start();
        fileTimer->start(1000 * KTVoiceAudio::kChunkSamples / KTVoiceAudio::kSampleRate);
        return;
    }
    const qsizetype chunk = KTVoiceAudio::kChunkSamples * KTVoiceAudio::kBytesPerSample;
    // The flag is tested before each chunk, so a cancel waits for at most the chunk being decoded.
    for (fileOffset = 0; fileOffset < file.size() && !cancelled; fileOffset += chunk)
        decode(file.mid(fileOffset, chunk), fileOffset + chunk >= file.size());
    callbacks.finished();
}

void KTVoiceWorker::onFileTick()
{
    // As much as a microphone would have delivered by now, whatever the timer's lateness.
    const qsizetype due = fileClock.elapsed() * KTVoiceAudio::kSampleRate / 1000 * KTVoiceAudio::kBytesPerSample;
    // At 16 kHz and 2 bytes a sample, 250 ms make 8000 bytes due; the file's size caps it, and
    // reaching that cap marks the last piece.
    const qsizetype end = qMin(due, file.size());
    if (end > fileOffset) {
        decode(file.mid(fileOffset, end - fileOffset), end == file.size());
        fileOffset = end;
    }
    if (fileOffset < file.size())
        return;
    fileTimer->stop();
    callbacks.finished();
}

void KTVoiceWorker::decode(const QByteArray &pcm, bool last)
{
    if (pcm.isEmpty())
        return;
    if (const std::optional<KTHeardCommand> heard = decoder.process(pcm, last))
        callbacks.heard(*heard);
}
