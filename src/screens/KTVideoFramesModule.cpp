// The module behind KTVideoFrames: the one place that calls Qt Multimedia's frame types, loaded
// only once a screen shows a movie.
#include <QImage>
#include <QMutex>
#include <QVideoFrame>
#include <QVideoSink>

#include <memory>

namespace {
// Frames arrive on the media pipeline's thread; the screen reads them on the main thread.
struct FrameWatch {
    QMutex lock;
    QVideoFrame last;
    int count = 0;
    QMetaObject::Connection connection;
};
struct Handle {
    std::shared_ptr<FrameWatch> watch;
};
}

extern "C" {

Q_DECL_EXPORT void *kt_frames_watch(QObject *sink)
{
    auto *videoSink = qobject_cast<QVideoSink *>(sink);
    if (!videoSink)
        return nullptr;
    auto *handle = new Handle{std::make_shared<FrameWatch>()};
    // The connection holds the watch too, so a frame delivered while the handle goes is safe.
    handle->watch->connection = QObject::connect(videoSink, &QVideoSink::videoFrameChanged,
                                                 [watch = handle->watch](const QVideoFrame &frame) {
                                                     if (!frame.isValid())
                                                         return;
                                                     QMutexLocker locker(&watch->lock);
                                                     watch->last = frame;
                                                     ++watch->count;
                                                 });
    return handle;
}

Q_DECL_EXPORT void kt_frames_release(void *opaque)
{
    auto *handle = static_cast<Handle *>(opaque);
    QObject::disconnect(handle->watch->connection);
    // The connection's handle keeps its slot, and the slot keeps the watch: let both go.
    handle->watch->connection = QMetaObject::Connection();
    delete handle;
}

Q_DECL_EXPORT int kt_frames_count(void *opaque)
{
    auto *handle = static_cast<Handle *>(opaque);
    QMutexLocker locker(&handle->watch->lock);
    return handle->watch->count;
}

Q_DECL_EXPORT bool kt_frames_last(void *opaque, QImage *image)
{
    auto *handle = static_cast<Handle *>(opaque);
    QVideoFrame frame;
    {
        QMutexLocker locker(&handle->watch->lock);
        frame = handle->watch->last;
    }
    if (!frame.isValid())
        return false;
    *image = frame.toImage();
    return !image->isNull();
}
}
