#include "KTVideoCell.h"

#include "platform/KTDecodedImages.h"
#include "platform/KTDispatch.h"
#include "platform/KTLogging.h"
#include "presentation/KTImageView.h"

#include <QMediaPlayer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

namespace {
// The video item comes from the QtMultimedia QML module when the first video is set, so a
// scene of cards imports nothing of Qt Multimedia before it shows a video.
const QByteArray kVideoItem = QByteArrayLiteral(
    "import QtQuick\nimport QtMultimedia\nVideoOutput { anchors.fill: parent; fillMode: VideoOutput.PreserveAspectCrop }\n");

bool isReadyStatus(QMediaPlayer::MediaStatus status)
{
    return status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia || status == QMediaPlayer::EndOfMedia;
}
}

KTVideoCell::KTVideoCell(QQuickItem *parent)
    : KTTableViewCell(parent)
{
}

KTVideoCell::~KTVideoCell()
{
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
            player->setSource(QUrl());
        _hideVideoLayer();
        return;
    }
    if (!makePlayer())
        return;
    player->setSource(url);
    _showVideoLayer();
}

void KTVideoCell::updateImage(const QString &path, const QUrl &video)
{
    updateVideo(video);
    updateImage(path);
}

bool KTVideoCell::isReady() const
{
    return player && isReadyStatus(player->mediaStatus());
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
    if (readyWait)
        return;
    readyWait = connect(player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (!isReadyStatus(status))
            return;
        disconnect(readyWait);
        readyWait = {};
        play();
    });
}

void KTVideoCell::onPlay()
{
    player->play();
}

void KTVideoCell::pause()
{
    if (player)
        player->pause();
}

void KTVideoCell::reset()
{
    if (isReady())
        player->setPosition(0);
}

void KTVideoCell::onPlayComplete()
{
    reset();
    play();
}

void KTVideoCell::_cleanupPlayer()
{
    if (readyWait) {
        disconnect(readyWait);
        readyWait = {};
    }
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
    QQmlComponent component(engine);
    component.setData(kVideoItem, QUrl());
    QObject *made = component.beginCreate(qmlContext(this));
    auto *item = qobject_cast<QQuickItem *>(made);
    if (!item) {
        qCWarning(lcScreens).noquote() << "no video item for a video cell:" << component.errorString();
        delete made;
        return false;
    }
    item->setParentItem(picture);
    item->setParent(picture);
    item->setVisible(false);
    component.completeCreate();
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    output = item;
    player = new QMediaPlayer(this);
    player->setVideoOutput(item);
    connect(player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia)
            onPlayComplete();
    });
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

void KTVideoCell::didEnterReusePool()
{
    stopObserving();
    pause();
}

void KTVideoCell::didLeaveReusePool()
{
    resumeObserving();
}
