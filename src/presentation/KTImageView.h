#pragma once

#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>

#include <QNetworkReply>

// A picture that can load itself from an address, through the shared image cache, and say
// when the picture is in place. Drawn scaled to fit, centred, or cropped to fill the view.
class KTImageView : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool cropToFill MEMBER crop NOTIFY cropToFillChanged)

public:
    explicit KTImageView(QQuickItem *parent = nullptr);
    ~KTImageView() override;

    QImage image() const { return picture; }
    void setImage(const QImage &image);

    // Cancels this view's earlier load, then sets the cached image at once or fetches it. On
    // success the image is set (unless the view is gone by then) and `onComplete` runs, even
    // for a view that is gone; a failed load changes nothing and calls nothing.
    void setImageWithURL(const QUrl &url, std::function<void()> onComplete);
    // Drops a load still on its way, so a picture set meanwhile stays.
    void cancelImageLoad();

    void paint(QPainter *painter) override;

signals:
    void cropToFillChanged();

private:
    QImage picture;
    bool crop = false;
    QPointer<QNetworkReply> loading;
};
