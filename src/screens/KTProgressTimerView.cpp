/*
 * Draws the part of a download still to come as a ring and keeps an arrow and a button image in
 * step with it. Progress enters through setProgress, which stores one clamped fraction; the ring
 * and the arrow both take their angles from it. The button image is separate state, read from the
 * download by refreshState, and isRunning follows from that image. Progress and state therefore
 * have to be refreshed separately, as setQueueObject does.
 */
#include "KTProgressTimerView.h"

#include "presentation/KTTheme.h"
#include "presentation/KTView.h"
#include "server/KTQueueObject.h"
#include "server/KTServerDataManager.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

KTProgressTimerView::KTProgressTimerView(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void KTProgressTimerView::setQueueObject(const std::shared_ptr<KTQueueObject> &queueObject)
{
    item = queueObject;
    refreshState();
    const auto progress = item ? item->progress() : nullptr;
    setProgress(progress ? float(progress->fractionCompleted()) : 0.f);
}

void KTProgressTimerView::refreshState()
{
    setButtonImage(item && item->isDownloading() ? kPauseImage : kRestartImage);
}

void KTProgressTimerView::setProgress(float progress)
{
    // A fraction outside 0 ... 1 (or none at all) would turn the ring past its ends.
    const float clamped = std::isfinite(progress) ? std::clamp(progress, 0.f, 1.f) : 0.f;
    if (clamped != fraction) {
        fraction = clamped;
        emit progressChanged();
    }
    turnArrow();
    update();
}

void KTProgressTimerView::setArrow(QQuickItem *arrow)
{
    if (arrow == arrowItem)
        return;
    arrowItem = arrow;
    // A newly bound arrow jumps straight to its angle; later progress turns it over kArrowSeconds.
    if (arrowItem)
        arrowItem->setRotation(arrowAngle(fraction));
    emit arrowChanged();
}

double KTProgressTimerView::endAngle(float progress)
{
    // Half done gives 179 degrees and complete gives 359, which leaves a one-degree sliver. At 0
    // the sum would be -1, so the minimum takes over and the ring is all but closed.
    return std::max(double(progress) * 360 - 1, kSmallestEndAngle);
}

void KTProgressTimerView::onPauseResumePress()
{
    if (!item)
        return;
    if (item->isDownloading())
        item->pause();
    else
        KTServerDataManager::active(item);
    refreshState();
}

void KTProgressTimerView::paint(QPainter *painter)
{
    const QPointF centre(width() / 2, height() / 2);
    const QRectF circle(centre - QPointF(kRadius, kRadius), QSizeF(2 * kRadius, 2 * kRadius));
    QPen pen(KTTheme::progressRing(), kLineWidth);
    pen.setCapStyle(Qt::FlatCap);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // Qt counts sixteenths of a degree anticlockwise from three o'clock; the ring runs clockwise
    // from the end angle (measured clockwise from the top) round to the top.
    const double start = endAngle();
    // At half progress start is 179, so from is -1424 (89 degrees below three o'clock) and span is
    // -2896, a clockwise sweep of 181 degrees ending at the top.
    const int from = int(std::lround((90 - start) * 16));
    const int span = -int(std::lround((360 - start) * 16));
    painter->drawArc(circle, from, span);
}

void KTProgressTimerView::setButtonImage(const QString &name)
{
    if (name == image)
        return;
    image = name;
    emit buttonImageChanged();
}

void KTProgressTimerView::turnArrow()
{
    if (arrowItem)
        KTViewAnimation(kArrowSeconds, 0, QEasingCurve::Linear).rotation(KTView(arrowItem), arrowAngle(fraction)).start();
}
