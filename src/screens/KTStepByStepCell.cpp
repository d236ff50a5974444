#include "KTStepByStepCell.h"

#include "KTQmlSnippet.h"
#include "KTStepNumber.h"
#include "model/KTRecipe.h"
#include "model/KTRecipeStep.h"
#include "platform/KTLogging.h"

#include <QFileInfo>
#include <QMediaPlayer>
#include <QQmlEngine>

KTStepByStepCell::KTStepByStepCell(QQuickItem *parent)
    : KTVideoCell(parent)
{
}

KTStepByStepCell::~KTStepByStepCell()
{
    releaseAudioPlayer();
}

void KTStepByStepCell::setRecipeStep(std::shared_ptr<KTRecipeStep> recipeStep)
{
    step = std::move(recipeStep);
    const int index = step ? step->index() : 0;
    numberHidden = index == 0;
    numberText = numberHidden ? QString() : KTStepNumber::text(index);
    const auto recipe = step && index == 0 ? step->recipe() : nullptr;
    descriptionText = recipe ? recipe->name().value_or(QString()) : step ? step->desc().value_or(QString()) : QString();
    const QUrl audio = step ? step->audioUrl() : QUrl();
    if (audio != _audio_url) {
        releaseAudioPlayer();
        _audio_url = audio;
    }
    emit recipeStepChanged();
    updateImage(step ? step->imagePath().value_or(QString()) : QString(), QUrl());
}

void KTStepByStepCell::_setActive(bool isActive)
{
    KTVideoCell::_setActive(isActive);
    if (!isActive || !step)
        return;
    _mute_audio = false;
    updateVideo(existingFile(step->videoUrl()));
    rewindNarration();
}

// A step whose video is missing shows its still alone rather than an empty video.
QUrl KTStepByStepCell::existingFile(const QUrl &url)
{
    return url.isLocalFile() && QFileInfo::exists(url.toLocalFile()) ? url : QUrl();
}

bool KTStepByStepCell::narrationDue() const
{
    return !_mute_audio && !narrationFinished && !_audio_url.isEmpty();
}

void KTStepByStepCell::onPlay()
{
    KTVideoCell::onPlay();
    if (!narrationDue())
        return;
    if (_audio_player)
        QMetaObject::invokeMethod(_audio_player.data(), "play");
    else
        awaitFirstFrame();
}

// The narration's player is made once the video shows its first frame: making it and loading its
// file beside the video's loading held that frame back, as the frame reaches the video item on
// the GUI thread.
void KTStepByStepCell::awaitFirstFrame()
{
    if (firstFrameWait.isPending())
        return;
    QObject *sink = videoOutput() ? videoOutput()->property("videoSink").value<QObject *>() : nullptr;
    if (!sink)
        return;
    const QMetaObject *type = sink->metaObject();
    firstFrameWait.hold(connect(sink, type->method(type->indexOfSignal("videoFrameChanged(QVideoFrame)")), this,
                                metaObject()->method(metaObject()->indexOfSlot("onFirstFrame()"))));
}

void KTStepByStepCell::onFirstFrame()
{
    firstFrameWait.drop();
    // A pause or a step change before the frame leaves the narration to the next play.
    const bool playing = videoPlayer() && videoPlayer()->property("playbackState").toInt() == QMediaPlayer::PlayingState;
    if (!isActive() || !playing || !narrationDue() || (!_audio_player && !makeAudioPlayer()))
        return;
    QMetaObject::invokeMethod(_audio_player.data(), "play");
}

void KTStepByStepCell::pause()
{
    KTVideoCell::pause();
    if (_audio_player)
        QMetaObject::invokeMethod(_audio_player.data(), "pause");
}

void KTStepByStepCell::reset()
{
    KTVideoCell::reset();
    rewindNarration();
}

void KTStepByStepCell::onPlayComplete()
{
    // The video alone starts again: a narration longer than it plays on to its own end.
    _mute_audio = true;
    KTVideoCell::reset();
    play();
}

void KTStepByStepCell::onReplayPress()
{
    if (!isActive())
        return;
    _mute_audio = false;
    reset();
    play();
}

void KTStepByStepCell::_cleanupPlayer()
{
    firstFrameWait.drop();
    KTVideoCell::_cleanupPlayer();
    releaseAudioPlayer();
}

void KTStepByStepCell::rewindNarration()
{
    narrationFinished = false;
    if (_audio_player)
        _audio_player->setProperty("position", 0);
}

bool KTStepByStepCell::makeAudioPlayer()
{
    // A narration that is not there is a load error: the step plays its video silently.
    if (existingFile(_audio_url).isEmpty())
        return false;
    QQmlEngine *engine = qmlEngine(this);
    if (!engine)
        return false;
    // Made through the QML engine like the video's player, so the app links nothing of Qt
    // Multimedia and calls it only through the meta-object.
    QObject *made = KTQmlSnippet::createPlayerWithSound(engine, nullptr, QStringLiteral("a step's narration player"));
    if (!made)
        return false;
    made->setParent(this);
    const QMetaObject *type = made->metaObject();
    connect(made, type->method(type->indexOfSignal("mediaStatusChanged(QMediaPlayer::MediaStatus)")), this,
            metaObject()->method(metaObject()->indexOfSlot("onNarrationStatusChanged()")));
    made->setProperty("source", _audio_url);
    _audio_player = made;
    return true;
}

void KTStepByStepCell::onNarrationStatusChanged()
{
    if (!_audio_player)
        return;
    const int status = _audio_player->property("mediaStatus").toInt();
    if (status == QMediaPlayer::EndOfMedia) {
        narrationFinished = true;
        return;
    }
    if (status != QMediaPlayer::InvalidMedia)
        return;
    // Unreadable: no narration for this step, as for a missing file.
    qCWarning(lcScreens).noquote() << "a step's narration could not be read:" << _audio_url.toString();
    _audio_url = QUrl();
    _audio_player->disconnect(this);
    QMetaObject::invokeMethod(_audio_player.data(), "stop");
    _audio_player->deleteLater();
    _audio_player = nullptr;
}

void KTStepByStepCell::releaseAudioPlayer()
{
    narrationFinished = false;
    if (!_audio_player)
        return;
    _audio_player->disconnect(this);
    QMetaObject::invokeMethod(_audio_player.data(), "stop");
    // Its audio output is its child and goes with it.
    delete _audio_player.data();
}
