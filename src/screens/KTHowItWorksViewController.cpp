#include "KTHowItWorksViewController.h"

#include "platform/KTLocalized.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>

const QString KTHowItWorksViewController::kVideoResource = QStringLiteral("SavorlanePromoVideo");
const QString KTHowItWorksViewController::kVideoType = QStringLiteral("mp4");

KTHowItWorksViewController::KTHowItWorksViewController(QQuickItem *parent)
    : KTBaseViewController(parent)
{
}

KTHowItWorksViewController::~KTHowItWorksViewController()
{
    releasePlayer();
}

void KTHowItWorksViewController::setVideoOutput(QObject *item)
{
    if (output == item)
        return;
    output = item;
    if (moviePlayer)
        moviePlayer->setVideoOutput(item);
    emit videoOutputChanged();
}

QString KTHowItWorksViewController::titleText() const
{
    return KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "HOW_IT_WORKS_TITLE"));
}

QUrl KTHowItWorksViewController::videoUrl()
{
    return QUrl(QStringLiteral("qrc:/video/") + kVideoResource + QLatin1Char('.') + kVideoType);
}

void KTHowItWorksViewController::viewWillAppear(bool animated)
{
    KTBaseViewController::viewWillAppear(animated);
    // A new player each time, so the video starts from its beginning.
    releasePlayer();
    audio = std::make_unique<QAudioOutput>();
    moviePlayer = std::make_unique<QMediaPlayer>();
    moviePlayer->setAudioOutput(audio.get());
    if (output)
        moviePlayer->setVideoOutput(output.data());
    moviePlayer->setSource(videoUrl());
    moviePlayer->play();
}

void KTHowItWorksViewController::viewWillDisappear(bool animated)
{
    KTBaseViewController::viewWillDisappear(animated);
    releasePlayer();
}

void KTHowItWorksViewController::releasePlayer()
{
    if (!moviePlayer)
        return;
    moviePlayer->stop();
    moviePlayer->setVideoOutput(nullptr);
    moviePlayer.reset();
    audio.reset();
}
