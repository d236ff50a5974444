#pragma once

#include <QPointer>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

class KTQueueObject;

// The progress dial of a download: a ring that empties clockwise from the top as the download
// advances, an arrow (the `arrow` item of the scene) turned to the progress, and the image of its
// pause/restart button. Used on the main thread only.
class KTProgressTimerView : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(float progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QString buttonImage READ buttonImage NOTIFY buttonImageChanged)
    // The button shows pause (the download runs) rather than restart.
    Q_PROPERTY(bool running READ isRunning NOTIFY buttonImageChanged)
    Q_PROPERTY(QQuickItem *arrow READ arrow WRITE setArrow NOTIFY arrowChanged)

public:
    static constexpr qreal kRadius = 36;
    static constexpr qreal kLineWidth = 26;
    static constexpr double kArrowSeconds = 0.1;
    static constexpr double kSmallestEndAngle = 0.00001;
    static inline const QString kPauseImage = QStringLiteral("queue_pause_btn_top");
    static inline const QString kRestartImage = QStringLiteral("queue_restart_btn_top");

    explicit KTProgressTimerView(QQuickItem *parent = nullptr);

    const std::shared_ptr<KTQueueObject> &queueObject() const { return item; }
    // Binds the dial and shows the download's state and progress (0 without one, or before any
    // byte arrived).
    void setQueueObject(const std::shared_ptr<KTQueueObject> &queueObject);
    // The button's image again, from whether the download is running now.
    void refreshState();

    float progress() const { return fraction; }
    void setProgress(float progress);
    QString buttonImage() const { return image; }
    bool isRunning() const { return image == kPauseImage; }
    QQuickItem *arrow() const { return arrowItem; }
    void setArrow(QQuickItem *arrow);

    // The ring covers the angles from this one to 360, in degrees clockwise from the top.
    static double endAngle(float progress);
    double endAngle() const { return endAngle(fraction); }
    // The arrow's turn, in degrees clockwise.
    static double arrowAngle(float progress) { return double(progress) * 360; }

    // Pauses a running download; otherwise makes it the download in progress, which the queue
    // may still refuse to start: the image follows what the download then does.
    Q_INVOKABLE void onPauseResumePress();

    void paint(QPainter *painter) override;

signals:
    void progressChanged();
    void buttonImageChanged();
    void arrowChanged();

private:
    void setButtonImage(const QString &name);
    void turnArrow();

    std::shared_ptr<KTQueueObject> item;
    float fraction = 0;
    QString image = kRestartImage;
    QPointer<QQuickItem> arrowItem;
};
