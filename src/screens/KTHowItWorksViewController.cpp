#include "KTHowItWorksViewController.h"

#include "KTQmlSnippet.h"
#include "platform/KTLocalized.h"
#include "platform/KTLogging.h"

#include <QMediaPlayer>
#include <QQmlEngine>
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
        moviePlayer->setProperty("videoOutput", QVariant::fromValue(item));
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
    moviePlayer = makePlayer();
    if (!moviePlayer)
        return;
    if (output)
        moviePlayer->setProperty("videoOutput", QVariant::fromValue(output.data()));
    moviePlayer->setProperty("source", videoUrl());
    QMetaObject::invokeMethod(moviePlayer, "play");
}

void KTHowItWorksViewController::viewWillDisappear(bool animated)
{
    KTBaseViewController::viewWillDisappear(animated);
    releasePlayer();
}

QObject *KTHowItWorksViewController::makePlayer()
{
    QQmlEngine *engine = qmlEngine(this);
    if (!engine) {
        qCWarning(lcScreens) << "the promotional video needs the screen's QML engine";
        return nullptr;
    }
    // From the QtMultimedia QML module, which this screen's scene imports anyway: the app then
    // calls nothing in Qt Multimedia directly and does not load it, and the sound server's client
    // that it brings, at launch, only when this screen is first shown.
    return KTQmlSnippet::createPlayerWithSound(engine, nullptr, QStringLiteral("the promotional video's player"));
}

void KTHowItWorksViewController::releasePlayer()
{
    if (!moviePlayer)
        return;
    QMetaObject::invokeMethod(moviePlayer, "stop");
    moviePlayer->setProperty("videoOutput", QVariant::fromValue<QObject *>(nullptr));
    // Its audio output is its child and goes with it.
    delete moviePlayer.data();
}
