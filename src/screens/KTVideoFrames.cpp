#include "KTVideoFrames.h"

#include "platform/KTLoadableModule.h"
#include "platform/KTLogging.h"

#include <QMutex>

namespace {
// The entry points of libsavorlane_frames.so (KTVideoFramesModule.cpp).
struct FramesModule {
    void *(*watch)(QObject *sink) = nullptr;
    void (*release)(void *watch) = nullptr;
    int (*count)(void *watch) = nullptr;
    bool (*last)(void *watch, QImage *image) = nullptr;
};

// Loaded once, when the first movie shows, and kept for the life of the process: a frame is a
// Qt Multimedia type, and calling it from the screens' library would link Qt Multimedia into
// the app and load it at launch.
const FramesModule *framesModule()
{
    static QMutex lock;
    static FramesModule module;
    static bool tried = false;
    QMutexLocker locker(&lock);
    if (tried)
        return module.watch ? &module : nullptr;
    tried = true;
    QString failure;
    const QList<QFunctionPointer> entries = KTLoadableModule::load(
        QStringLiteral("libsavorlane_frames.so"), QStringLiteral(SAVORLANE_FRAMES_MODULE_DIR),
        {QStringLiteral("kt_frames_watch"), QStringLiteral("kt_frames_release"), QStringLiteral("kt_frames_count"),
         QStringLiteral("kt_frames_last")},
        &failure);
    if (entries.isEmpty()) {
        qCWarning(lcScreens).noquote() << failure << "- a movie cannot be frozen into its picture";
        return nullptr;
    }
    module.watch = reinterpret_cast<decltype(module.watch)>(entries.at(0));
    module.release = reinterpret_cast<decltype(module.release)>(entries.at(1));
    module.count = reinterpret_cast<decltype(module.count)>(entries.at(2));
    module.last = reinterpret_cast<decltype(module.last)>(entries.at(3));
    return &module;
}
}

KTVideoFrames::KTVideoFrames(QObject *videoSink)
{
    const FramesModule *module = videoSink ? framesModule() : nullptr;
    if (module)
        watch = module->watch(videoSink);
}

KTVideoFrames::~KTVideoFrames()
{
    if (watch)
        framesModule()->release(watch);
}

QImage KTVideoFrames::lastFrame() const
{
    QImage image;
    if (watch)
        framesModule()->last(watch, &image);
    return image;
}

int KTVideoFrames::framesReceived() const
{
    return watch ? framesModule()->count(watch) : 0;
}
