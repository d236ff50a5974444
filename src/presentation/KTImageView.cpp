#include "KTImageView.h"

#include "platform/KTDispatch.h"
#include "platform/KTNetwork.h"
#include "network/KTImageCache.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>

KTImageView::KTImageView(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    // A painted item keeps a buffer of its own size; a view without a picture has nothing to
    // draw, so it gets none (a screen of cards waiting for their stills would fill one each).
    setFlag(ItemHasContents, false);
    connect(this, &KTImageView::cropToFillChanged, this, [this] {
        if (flags().testFlag(ItemHasContents))
            update();
    });
}

KTImageView::~KTImageView() = default;

void KTImageView::setImage(const QImage &image)
{
    picture = image;
    if (!picture.isNull())
        setFlag(ItemHasContents);
    if (!flags().testFlag(ItemHasContents))
        return;
    // Marked for drawing before the flag goes, so the next frame drops the old picture's node.
    update();
    if (picture.isNull())
        setFlag(ItemHasContents, false);
}

void KTImageView::cancelImageLoad()
{
    // abort() makes the reply emit finished, so its handler still runs: it balances
    // beginOutsideWork() and leaves on the error before touching the picture.
    if (loading)
        loading->abort();
}

void KTImageView::setImageWithURL(const QUrl &url, std::function<void()> onComplete)
{
    cancelImageLoad();
    QPointer<KTImageView> self(this);
    const auto success = [self, onComplete = std::move(onComplete)](const QImage &image) {
        if (self)
            self->setImage(image);
        if (onComplete)
            onComplete();
    };
    const QImage cached = KTImageCache::shared().image(url);
    if (!cached.isNull()) {
        success(cached);
        return;
    }
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "image/*");
    // Content may be served over plain http; only an https address needs the TLS stack and its
    // trusted authorities, whose libraries and certificates hold megabytes once loaded.
    if (url.scheme() == QLatin1String("https"))
        request.setSslConfiguration(KTNetwork::tlsConfiguration());
    // The reply, not the view, carries the handler: a view released meanwhile is only held
    // weakly, and its caller still hears of the success.
    QNetworkReply *reply = KTNetwork::shared().get(request);
    loading = reply;
    KTDispatch::beginOutsideWork();
    connect(reply, &QNetworkReply::finished, reply, [reply, url, success] {
        reply->deleteLater();
        KTDispatch::endOutsideWork();
        if (reply->error() != QNetworkReply::NoError)
            return;
        const QImage image = QImage::fromData(reply->readAll());
        if (image.isNull())
            return;
        KTImageCache::shared().insert(url, image);
        success(image);
    });
}

void KTImageView::paint(QPainter *painter)
{
    if (picture.isNull())
        return;
    // A 200 by 100 picture in a 100 by 100 view is fitted to 100 by 50 at y 25, or cropped as 200
    // by 100 at x -50, where the clip cuts the overhang.
    const QSizeF fitted = QSizeF(picture.size()).scaled(size(), crop ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    const QRectF target((width() - fitted.width()) / 2, (height() - fitted.height()) / 2, fitted.width(), fitted.height());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    if (crop)
        painter->setClipRect(boundingRect());
    painter->drawImage(target, picture);
}
