#include "KTVideoFrames.h"

#include "platform/KTLogging.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QMutex>

namespace {
// The entry points of libsavorlane_frames.so (KTVideoFramesModule.cpp).
struct FramesModule {
    void *(*watch)(QObject *sink) = nullptr;
    void (*release)(void *watch) = nullptr;
    int (*count)(void *watch) = nullptr;
    bool (*last)(void *watch, QImage *image) = nullptr;
};

// Next to the executable when installed; the build tree's copy for tests and development runs.
QStringList modulePlaces()
{
    QStringList places;
    if (QCoreApplication::instance())
        places << QCoreApplication::applicationDirPath();
    places << QStringLiteral(SAVORLANE_FRAMES_MODULE_DIR);
    return places;
}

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
    for (const QString &place : modulePlaces()) {
        QLibrary library(QDir(place).filePath(QStringLiteral("libsavorlane_frames.so")));
        if (!library.load())
            continue;
        module.watch = reinterpret_cast<decltype(module.watch)>(library.resolve("kt_frames_watch"));
        module.release = reinterpret_cast<decltype(module.release)>(library.resolve("kt_frames_release"));
        module.count = reinterpret_cast<decltype(module.count)>(library.resolve("kt_frames_count"));
        module.last = reinterpret_cast<decltype(module.last)>(library.resolve("kt_frames_last"));
        if (module.watch && module.release && module.count && module.last)
            return &module;
        module = {};
    }
    qCWarning(lcScreens) << "the video frames module is missing: a movie cannot be frozen into its picture";
    return nullptr;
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
