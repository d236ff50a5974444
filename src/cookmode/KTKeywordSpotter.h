#pragma once

#include "KTVoiceCommand.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QThread;
class KTVoiceWorker;

// Listens for spoken commands on a thread of its own, fed by the default microphone or a WAV
// file. Commands and failures arrive on the main thread; nothing of a feed that was stopped
// arrives after `stop`. No audio is stored or sent anywhere.
class KTKeywordSpotter : public QObject
{
    Q_OBJECT

public:
    explicit KTKeywordSpotter(QObject *parent = nullptr);
    ~KTKeywordSpotter() override;

    // Another acoustic model folder (the installed English one by default).
    void setModelDirectory(const QString &directory) { modelDirectory = directory; }

    // Each start ends the feed before it.
    void listenToMicrophone();
    // A 16 kHz mono 16-bit WAV file; `realTime` hands it over at the pace it was spoken.
    void listenToFile(const QString &path, bool realTime);
    void stop();
    bool isListening() const { return thread != nullptr; }

signals:
    // `endSeconds`: where the command's last word ended, in the feed's audio.
    void commandHeard(KTVoiceCommand command, double endSeconds);
    // Listening has stopped.
    void failed(KTVoiceError error, const QString &detail);
    // A file feed was decoded to its end.
    void finished();

private:
    void start(const std::function<void(KTVoiceWorker *)> &begin);

    QString modelDirectory;
    QThread *thread = nullptr;
    KTVoiceWorker *worker = nullptr;
    // Tells a feed's late results from the current feed's.
    quint64 generation = 0;
};
