#pragma once

#include "KTVoiceCommand.h"
#include "KTVoiceDecoder.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>

class QIODevice;
class QTimer;

// Decodes one feed on the thread it lives on. What it hears and how it ends go to the
// callbacks, called on that thread.
class KTVoiceWorker : public QObject
{
    Q_OBJECT

public:
    struct Callbacks {
        std::function<void(KTHeardCommand)> heard;
        std::function<void(KTVoiceError, QString)> failed;
        // A file feed reached its end.
        std::function<void()> finished;
    };

    KTVoiceWorker(QString modelDirectory, Callbacks callbacks);
    ~KTVoiceWorker() override;

    // Stops a file decoded as fast as it goes; safe from any thread.
    void cancel() { cancelled = true; }

public slots:
    void listenToMicrophone();
    // `realTime`: handed over as a microphone would, 100 ms at a time; else all at once.
    void listenToFile(const QString &path, bool realTime);

private:
    bool openDecoder();
    void onMicrophoneData();
    void onFileTick();
    // `last`: the end of a file feed.
    void decode(const QByteArray &pcm, bool last = false);

    const QString modelDirectory;
    const Callbacks callbacks;
    KTVoiceDecoder decoder;
    std::atomic<bool> cancelled = false;
    QPointer<QObject> microphone;
    QIODevice *microphoneDevice = nullptr;
    // An odd byte left over from the microphone, kept for the next read.
    QByteArray pending;
    QByteArray file;
    qsizetype fileOffset = 0;
    QTimer *fileTimer = nullptr;
    QElapsedTimer fileClock;
};
