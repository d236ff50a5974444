#pragma once

#include "KTPendingConnection.h"
// The registrations need the full types behind the inline getters.
#include "presentation/KTImageView.h"
#include "presentation/KTTableView.h"
#include "presentation/KTTableViewCell.h"

#include <QMetaMethod>
#include <QPointer>
#include <QString>
#include <QUrl>


// A list cell that shows a still and, over it inside the picture, a video of its own player.
// The video plays only while the cell is active and starts again from the beginning at its
// end. The player and its video item are made once, when the cell first has a video, and
// only the source changes after that.
class KTVideoCell : public KTTableViewCell
{
    Q_OBJECT
    QML_ELEMENT
    // The scene's picture; the video item is placed inside it.
    Q_PROPERTY(KTImageView *imageView READ imageView WRITE setImageView NOTIFY imageViewChanged)
    Q_PROPERTY(bool active READ isActive NOTIFY activeChanged)
    Q_PROPERTY(bool videoVisible READ isVideoVisible NOTIFY videoVisibleChanged)

public:
    explicit KTVideoCell(QQuickItem *parent = nullptr);
    ~KTVideoCell() override;

    KTImageView *imageView() const { return picture; }
    void setImageView(KTImageView *view);

    bool isActive() const { return active; }
    void setActive(bool active);
    // The item's place in its list, as the data source numbers it.
    int index() const { return itemIndex; }
    void setIndex(int index) { itemIndex = index; }

    // Shows the still read from the file (decoded once per file and size, shared by every
    // cell), or none for an empty path; nothing happens when the path is the one shown.
    void updateImage(const QString &path);
    // The video source, replaced only when the address changes; an empty address removes
    // the source and hides the video.
    void updateVideo(const QUrl &url);
    void updateImage(const QString &path, const QUrl &video);

    // Plays while the cell is active: a loading video at once, and again once it is ready, when
    // an inactive cell's video is paused instead; at most one wait for readiness is pending.
    void play();
    // Pauses until the next play, dropping a wait for readiness.
    virtual void pause();
    // Back to the start of the video, when it is ready.
    virtual void reset();
    bool isReady() const;

    QUrl videoUrl() const { return currentVideo; }
    QString imagePath() const { return currentImage; }
    bool isVideoVisible() const { return videoShown; }
    // Null until the cell first had a video.
    // A QMediaPlayer, held as a plain object: the app calls Qt Multimedia only through its
    // meta-object, so the library is not linked in and not loaded at launch.
    QObject *videoPlayer() const { return player; }
    QQuickItem *videoOutput() const { return output; }

    // From the scene, when its list takes the cell into the pool of unused cells and when it
    // takes it out again for a row.
    Q_INVOKABLE void didEnterReusePool();
    Q_INVOKABLE void didLeaveReusePool();

signals:
    void imageViewChanged();
    void activeChanged();
    void videoVisibleChanged();

protected:
    // Runs when `active` changes: stores it, and pauses when the cell turns inactive.
    virtual void _setActive(bool active);
    // A pooled cell stops observing; one taken out of the pool may observe again.
    virtual void stopObserving() {}
    virtual void resumeObserving() {}
    // Plays the video; `play` calls it while the cell is active, as the video loads and once
    // it is ready.
    virtual void onPlay();
    // The video reached its end: back to its start and on playing.
    virtual void onPlayComplete();
    // Stops waiting for readiness and pauses, before the source changes and when the cell goes.
    virtual void _cleanupPlayer();

private slots:
    void onReadyWait();
    void onMediaStatusChanged();

private:
    QMetaMethod statusSignal() const;
    bool makePlayer();
    void _showVideoLayer();
    void _hideVideoLayer();
    void showImage();
    QSize decodeSize() const;

    QPointer<KTImageView> picture;
    // A QMediaPlayer made by the QML engine, reached only through its meta-object.
    QObject *player = nullptr;
    QPointer<QQuickItem> output;
    KTPendingConnection readyWait;
    QUrl currentVideo;
    QString currentImage;
    bool active = false;
    bool videoShown = false;
    int itemIndex = -1;
};
