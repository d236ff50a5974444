/*
 * Binds a table row to one download at a time. setQueueObject moves the observer, title, still and
 * dial to the new download together, while later progress notifications go straight to the dial.
 * The scene may supply the picture and the dial before or after the download, so their setters
 * also apply whatever download is current.
 */
#include "KTQueueMenuCell.h"

#include "KTProgressTimerView.h"
#include "model/KTRecipe.h"
#include "presentation/KTImageView.h"
#include "presentation/KTNotificationObserver.h"
#include "server/KTQueueObject.h"
#include "server/KTServerDataManager.h"

#include <QQuickWindow>

KTQueueMenuCell::KTQueueMenuCell(QQuickItem *parent)
    : KTTableViewCell(parent)
    , progressObserver(new KTNotificationObserver(this, QStringLiteral("onQueueObjectProgress"),
                                                  [this](const KTNotification &note) { _onProgress(note); }))
{
}

KTQueueMenuCell::~KTQueueMenuCell()
{
    // The callback captures this, so observing ends before the row's members are destroyed.
    progressObserver->stop();
}

void KTQueueMenuCell::setQueueObject(const std::shared_ptr<KTQueueObject> &queueObject)
{
    if (queueObject == item) {
        // The same download keeps its observer, title and still; only the button can be out of
        // date.
        if (dial)
            dial->refreshState();
        return;
    }
    item = queueObject;
    if (item)
        progressObserver->observe(item.get());
    else
        progressObserver->stop();
    const auto &recipe = item ? item->recipe() : nullptr;
    setTitle(recipe ? recipe->name().value_or(QString()) : QString());
    showThumbnail();
    if (dial)
        dial->setQueueObject(item);
}

void KTQueueMenuCell::setThumbnail(KTImageView *thumbnail)
{
    if (thumbnail == picture)
        return;
    picture = thumbnail;
    showThumbnail();
    emit thumbnailChanged();
}

void KTQueueMenuCell::setProgressTimer(KTProgressTimerView *progressTimer)
{
    if (progressTimer == dial)
        return;
    dial = progressTimer;
    if (dial)
        dial->setQueueObject(item);
    emit progressTimerChanged();
}

void KTQueueMenuCell::onResumePress()
{
    if (item)
        KTServerDataManager::active(item);
    if (dial)
        dial->refreshState();
}

// On the main thread, and only while the row still shows the download that reported.
void KTQueueMenuCell::_onProgress(const KTNotification &notification)
{
    if (!dial || notification.object != item.get())
        return;
    dial->setProgress(notification.userInfo.value(QStringLiteral("fractionCompleted")).toFloat());
    dial->refreshState();
}

void KTQueueMenuCell::showThumbnail()
{
    if (!picture)
        return;
    // Cleared first, so the previous download's still does not linger while the new one loads, or
    // when there is no recipe.
    picture->setImage({});
    const auto &recipe = item ? item->recipe() : nullptr;
    if (!recipe)
        return;
    // The still is requested in device pixels: a side of 64 at a ratio of 2 asks for 128 by 128.
    // Without a window the ratio counts as 1.
    const qreal scale = window() ? window()->devicePixelRatio() : 1;
    const QSize size = QSizeF(kThumbnailSide * scale, kThumbnailSide * scale).toSize();
    // The still arrives later; the row may show another download by then.
    recipe->image(size, this, [this, shown = item.get()](const QImage &image) {
        // The captured pointer is only compared, not dereferenced, so it need not keep the
        // download alive.
        if (picture && item.get() == shown)
            picture->setImage(image);
    });
}

void KTQueueMenuCell::setTitle(const QString &title)
{
    if (title == name)
        return;
    name = title;
    emit titleChanged();
}
