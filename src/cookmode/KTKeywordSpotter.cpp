/*
 * Runs a voice worker on a thread made for each feed and turns its callbacks into signals on the
 * main thread. Starting stops the feed before it and takes a new generation number, which every
 * callback carries; stopping raises the number too, so results already queued are dropped.
 */
#include "KTKeywordSpotter.h"

#include "KTVoiceDecoder.h"
#include "KTVoiceWorker.h"
#include "platform/KTDispatch.h"

#include <QThread>

KTKeywordSpotter::KTKeywordSpotter(QObject *parent)
    : QObject(parent)
    , modelDirectory(KTVoiceDecoder::defaultModelDirectory())
{
    // Queued signal connections need these types registered to carry them.
    qRegisterMetaType<KTVoiceCommand>();
    qRegisterMetaType<KTVoiceError>();
}

KTKeywordSpotter::~KTKeywordSpotter()
{
    stop();
}

void KTKeywordSpotter::listenToMicrophone()
{
    start([](KTVoiceWorker *worker) { QMetaObject::invokeMethod(worker, &KTVoiceWorker::listenToMicrophone); });
}

void KTKeywordSpotter::listenToFile(const QString &path, bool realTime)
{
    start([path, realTime](KTVoiceWorker *worker) {
        QMetaObject::invokeMethod(worker, [worker, path, realTime] { worker->listenToFile(path, realTime); });
    });
}

void KTKeywordSpotter::start(const std::function<void(KTVoiceWorker *)> &begin)
{
    stop();
    const quint64 feed = ++generation;
    QPointer<KTKeywordSpotter> self(this);
    // Each result hops to the main thread and counts only while its feed is still the current one.
    const auto post = [self, feed](std::function<void(KTKeywordSpotter *)> deliver) {
        KTDispatch::mainAsync([self, feed, deliver = std::move(deliver)] {
            if (self && self->generation == feed)
                deliver(self.data());
        });
    };
    KTVoiceWorker::Callbacks callbacks;
    callbacks.heard = [post](KTHeardCommand heard) {
        post([heard](KTKeywordSpotter *spotter) { emit spotter->commandHeard(heard.command, heard.endSeconds); });
    };
    callbacks.failed = [post](KTVoiceError error, QString detail) {
        post([error, detail](KTKeywordSpotter *spotter) {
            // Stops first, so that a slot on `failed` sees isListening() false and can start a new
            // feed.
            spotter->stop();
            emit spotter->failed(error, detail);
        });
    };
    // The thread stays up after a file's end, so isListening() remains true until stop.
    callbacks.finished = [post] { post([](KTKeywordSpotter *spotter) { emit spotter->finished(); }); };
    thread = new QThread(this);
    thread->setObjectName(QStringLiteral("voice"));
    worker = new KTVoiceWorker(modelDirectory, std::move(callbacks));
    worker->moveToThread(thread);
    // The worker has no parent, as moveToThread requires, so the thread's end deletes it.
    connect(thread, &QThread::finished, worker, &QObject::deleteLater);
    thread->start();
    begin(worker);
}

void KTKeywordSpotter::stop()
{
    ++generation;
    if (!thread)
        return;
    // Called directly, not posted, so it does not wait for the worker's event loop.
    worker->cancel();
    thread->quit();
    thread->wait();
    delete thread;
    thread = nullptr;
    worker = nullptr;
}
