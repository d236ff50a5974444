#include "KTVideoCell.h"

#include "KTQmlSnippet.h"
#include "KTVideoOutputPool.h"

#include "platform/KTDecodedImages.h"
#include "platform/KTDispatch.h"
#include "platform/KTLogging.h"
#include "presentation/KTImageView.h"

#include <QMediaPlayer>
#include <QQmlEngine>
#include <QQuickWindow>

namespace {
// The player comes from the QtMultimedia QML module when the first video is set, and is driven
// through its properties and invokable methods: a scene of cards imports nothing of Qt
// Multimedia before it shows a video, and the app calls nothing in Qt Multimedia directly, so
// the library and the sound server's client it brings are not loaded at launch.
const QByteArray kPlayer = QByteArrayLiteral("import QtMultimedia\nMediaPlayer {}\n");

bool isReadyStatus(int status)
{
    // EndOfMedia counts as ready, otherwise reset and play would do nothing when the video ends
    // and it would not loop.
    return status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia || status == QMediaPlayer::EndOfMedia;
}

}

KTVideoCell::KTVideoCell(QQuickItem *parent)
    : KTTableViewCell(parent)
{
}

KTVideoCell::~KTVideoCell()
{
    // In a destructor this virtual call runs this class's version, not a subclass's override.
    _cleanupPlayer();
    // The player goes before the video item it draws into, which its picture owns.
    delete player;
}

void KTVideoCell::setImageView(KTImageView *view)
{
    if (view == picture)
        return;
    picture = view;
    emit imageViewChanged();
    // A cell may be given its still before the scene hands it its picture.
    showImage();
}

void KTVideoCell::setActive(bool isActive)
{
    if (isActive == active)
        return;
    _setActive(isActive);
}

// Turning active starts nothing by itself; play has to be called for that.
void KTVideoCell::_setActive(bool isActive)
{
    active = isActive;
    emit activeChanged();
    if (!active)
        pause();
}

void KTVideoCell::updateImage(const QString &path)
{
    if (path == currentImage)
        return;
    currentImage = path;
    showImage();
}

void KTVideoCell::showImage()
{
    if (!picture)
        return;
    // Clears the previous still first, so a reused cell does not show it while the new one is
    // being decoded.
    picture->setImage(QImage());
    if (currentImage.isEmpty())
        return;
    const QString path = currentImage;
    QPointer<KTVideoCell> self(this);
    KTDecodedImages::shared().request(path, decodeSize(), this, [self, path](const QImage &image) {
        // A still asked for before the cell moved on to another one is not shown.
        if (self && self->picture && self->currentImage == path)
            self->picture->setImage(image);
    });
}

// The size in device pixels: a 160 by 90 picture at ratio 2 asks for 320 by 180. Before the
// picture is laid out the result is an invalid QSize.
QSize KTVideoCell::decodeSize() const
{
    if (!picture || picture->width() <= 0 || picture->height() <= 0)
        return {};
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    return (picture->size() * ratio).toSize();
}

void KTVideoCell::updateVideo(const QUrl &url)
{
    if (url == currentVideo)
        return;
    _cleanupPlayer();
    currentVideo = url;
    if (url.isEmpty()) {
        if (player)
            player->setProperty("source", QUrl());
        _hideVideoLayer();
        return;
    }
    if (!makePlayer())
        return;
    player->setProperty("source", url);
    _showVideoLayer();
}

void KTVideoCell::updateImage(const QString &path, const QUrl &video)
{
    updateVideo(video);
    updateImage(path);
}

bool KTVideoCell::isReady() const
{
    return player && isReadyStatus(player->property("mediaStatus").toInt());
}

void KTVideoCell::play()
{
    if (!player || currentVideo.isEmpty())
        return;
    if (isReady()) {
        if (active)
            onPlay();
        else
            pause();
        return;
    }
    // A loading video is asked to play at once: the backend then plays from its first decoded
    // frame, where playing it only once it has loaded paused costs one more turn (about 15 ms).
    if (active)
        onPlay();
    if (readyWait.isPending())
        return;
    readyWait.hold(connect(player, statusSignal(), this, metaObject()->method(metaObject()->indexOfSlot("onReadyWait()"))));
}

QMetaMethod KTVideoCell::statusSignal() const
{
    const QMetaObject *type = player->metaObject();
    return type->method(type->indexOfSignal("mediaStatusChanged(QMediaPlayer::MediaStatus)"));
}

void KTVideoCell::onReadyWait()
{
    if (!isReady())
        return;
    readyWait.drop();
    play();
}

void KTVideoCell::onMediaStatusChanged()
{
    if (player->property("mediaStatus").toInt() == QMediaPlayer::EndOfMedia)
        onPlayComplete();
}


void KTVideoCell::onPlay()
{
    QMetaObject::invokeMethod(player, "play");
}

void KTVideoCell::pause()
{
    // A pause holds until the next play: the video's readiness does not start it again.
    readyWait.drop();
    if (player)
        QMetaObject::invokeMethod(player, "pause");
}

void KTVideoCell::reset()
{
    if (isReady())
        player->setProperty("position", 0);
}

void KTVideoCell::onPlayComplete()
{
    reset();
    play();
}

void KTVideoCell::_cleanupPlayer()
{
    pause();
}

bool KTVideoCell::makePlayer()
{
    if (player)
        return true;
    QQmlEngine *engine = qmlEngine(this);
    if (!engine || !picture) {
        qCWarning(lcScreens) << "a video cell needs its scene's engine and picture to show a video";
        return false;
    }
    QObject *madePlayer = KTQmlSnippet::create(engine, qmlContext(this), kPlayer, "QMediaPlayer",
                                               QStringLiteral("a video cell's player"));
    if (!madePlayer)
        return false;
    QQuickItem *item = KTVideoOutputPool::shared().take(picture, engine);
    if (!item) {
        delete madePlayer;
        return false;
    }
    output = item;
    madePlayer->setParent(this);
    madePlayer->setProperty("videoOutput", QVariant::fromValue<QObject *>(item));
    player = madePlayer;
    connect(player, statusSignal(), this, metaObject()->method(metaObject()->indexOfSlot("onMediaStatusChanged()")));
    return true;
}

void KTVideoCell::_showVideoLayer()
{
    if (output)
        output->setVisible(true);
    if (videoShown)
        return;
    videoShown = true;
    emit videoVisibleChanged();
}

void KTVideoCell::_hideVideoLayer()
{
    if (output)
        output->setVisible(false);
    if (!videoShown)
        return;
    videoShown = false;
    emit videoVisibleChanged();
}

// The source and the active flag stay as they are in the pool.
void KTVideoCell::didEnterReusePool()
{
    stopObserving();
    pause();
}

void KTVideoCell::didLeaveReusePool()
{
    resumeObserving();
}
