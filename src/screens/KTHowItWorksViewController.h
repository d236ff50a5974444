#pragma once

#include "presentation/KTBaseViewController.h"

#include <QPointer>



// The promotional video that shows how the service works: played from its start each time
// the screen appears, stopped and released when it goes.
class KTHowItWorksViewController : public KTBaseViewController
{
    Q_OBJECT
    QML_ELEMENT
    // The scene's video item (a VideoOutput) that places the video.
    Q_PROPERTY(QObject *videoOutput READ videoOutput WRITE setVideoOutput NOTIFY videoOutputChanged)
    Q_PROPERTY(QString titleText READ titleText CONSTANT)

public:
    static const QString kVideoResource;
    static const QString kVideoType;

    explicit KTHowItWorksViewController(QQuickItem *parent = nullptr);
    ~KTHowItWorksViewController() override;

    QObject *videoOutput() const { return output; }
    void setVideoOutput(QObject *item);
    QString titleText() const;
    // The bundled video, "SavorlanePromoVideo" of type "mp4".
    static QUrl videoUrl();
    // The player while the screen is visible, else null.
    // A QMediaPlayer, held as a plain object: the app calls Qt Multimedia only through its
    // meta-object, so the library is not linked in and not loaded at launch.
    QObject *player() const { return moviePlayer.data(); }

    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

signals:
    void videoOutputChanged();

private:
    QObject *makePlayer();
    void releasePlayer();

    QPointer<QObject> output;
    // A QMediaPlayer with its audio output, made by the QML engine.
    QPointer<QObject> moviePlayer;
};
