#pragma once

#include <QImage>

class QObject;

// Keeps the last frame a video item's sink received, so a screen can freeze the picture where
// a movie stopped. Qt Multimedia is reached through a module loaded on first use (see the .cpp):
// without it, or before any frame, there is no frame.
class KTVideoFrames
{
public:
    // `videoSink` is the QVideoSink of a VideoOutput item.
    explicit KTVideoFrames(QObject *videoSink);
    ~KTVideoFrames();
    KTVideoFrames(const KTVideoFrames &) = delete;
    KTVideoFrames &operator=(const KTVideoFrames &) = delete;

    // The last frame as a picture; null when none arrived.
    QImage lastFrame() const;
    int framesReceived() const;

private:
    void *watch = nullptr;
};
