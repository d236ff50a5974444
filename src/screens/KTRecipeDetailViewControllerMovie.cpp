// The detail screen's hype movie: one player per recipe, made through the QML engine (see
// KTVideoCell), played once over the picture and frozen into it when the screen closes.
#include "KTRecipeDetailViewController.h"

#include "KTQmlSnippet.h"
#include "KTStreamingSource.h"
#include "KTVideoFrames.h"
#include "KTVideoOutputPool.h"
#include "model/KTRecipe.h"
#include "platform/KTLogging.h"

#include <QMediaPlayer>
#include <QMimeDatabase>
#include <QQmlEngine>

namespace {
// Whether the hype has pictures, by the type its extension names. An extension that several
// types claim (".m3u8" is a playlist of audio or of video) counts as its non-audio type.
bool namesVideo(const QString &path)
{
    const QList<QMimeType> types = QMimeDatabase().mimeTypesForFileName(path);
    if (types.isEmpty())
        return false;
    for (const QMimeType &type : types) {
        if (!type.name().contains(QLatin1String("audio")))
            return true;
    }
    return false;
}
}

void KTRecipeDetailViewController::makeMovie()
{
    if (!_recipe->hypeFile())
        return;
    const QUrl url = _recipe->hypeUrl();
    _has_video = namesVideo(url.path());
    QQmlEngine *engine = qmlEngine(this);
    if (!engine || !_image_view) {
        qCWarning(lcScreens) << "the detail screen needs its scene's engine and picture to play a movie";
        return;
    }
    QObject *player = KTQmlSnippet::createPlayerWithSound(engine, qmlContext(this), QStringLiteral("the detail screen's movie"));
    if (!player)
        return;
    player->setParent(this);
    _movie_player = player;
    if (_has_video) {
        if (QQuickItem *layer = KTVideoOutputPool::shared().take(_image_view, engine)) {
            _movie_layer = layer;
            movieFrames = std::make_unique<KTVideoFrames>(layer->property("videoSink").value<QObject *>());
            player->setProperty("videoOutput", QVariant::fromValue<QObject *>(layer));
        }
    }
    const QMetaObject *type = player->metaObject();
    connect(player, type->method(type->indexOfSignal("mediaStatusChanged(QMediaPlayer::MediaStatus)")), this,
            metaObject()->method(metaObject()->indexOfSlot("onMovieStatusChanged()")));
    if (!url.isLocalFile())
        KTStreamingSource::prepare();
    player->setProperty("source", url);
}

bool KTRecipeDetailViewController::isMovieReady() const
{
    if (!_movie_player)
        return false;
    const int status = _movie_player->property("mediaStatus").toInt();
    // A movie that played to its end is still loaded and plays again from where it rests.
    return status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia || status == QMediaPlayer::EndOfMedia;
}

void KTRecipeDetailViewController::_play()
{
    _is_playing = true;
    if (!_movie_player)
        return;
    if (!isMovieReady()) {
        waitingForReady = true;
        return;
    }
    QMetaObject::invokeMethod(_movie_player, "play");
    endObserved = true;
}

void KTRecipeDetailViewController::_pause()
{
    _is_playing = false;
    if (!_movie_player)
        return;
    QMetaObject::invokeMethod(_movie_player, "pause");
    endObserved = false;
}

void KTRecipeDetailViewController::onMovieStatusChanged()
{
    if (!_movie_player)
        return;
    if (_movie_player->property("mediaStatus").toInt() == QMediaPlayer::EndOfMedia) {
        if (endObserved)
            _onPlayComplete();
        return;
    }
    if (!waitingForReady || !isMovieReady())
        return;
    waitingForReady = false;
    if (_is_playing)
        _play();
}

void KTRecipeDetailViewController::_onPlayComplete()
{
    _movie_player->setProperty("position", 0);
    _pause();
    prepareClassVideos();
}

// With the movie over and nothing moving, the video items of the class Play opens are made
// now rather than when its first step is to play.
void KTRecipeDetailViewController::prepareClassVideos()
{
    if (_recipe && _recipe->isDownloaded() && window())
        KTVideoOutputPool::shared().prepare(window(), qmlEngine(this));
}

void KTRecipeDetailViewController::_onMoviePress()
{
    if (!_movie_player)
        return;
    if (_is_playing)
        _pause();
    else
        _play();
}

QImage KTRecipeDetailViewController::_stillAtTime() const
{
    return movieFrames ? movieFrames->lastFrame() : QImage();
}

void KTRecipeDetailViewController::_cleanupPlayer()
{
    if (_movie_layer)
        _pause();
    waitingForReady = false;
    endObserved = false;
    if (_movie_player) {
        QMetaObject::invokeMethod(_movie_player, "stop");
        _movie_player->setProperty("videoOutput", QVariant::fromValue<QObject *>(nullptr));
        // Its audio output is its child and goes with it.
        delete _movie_player.data();
    }
    movieFrames.reset();
    delete _movie_layer.data();
}
