/*
 * Wraps Qt Quick items in a small value type and animates their properties. A KTView holds only a
 * guarded pointer, so copies refer to the same item and all become null views when that item is
 * destroyed; the methods that use the item check for this first. KTViewAnimation gathers changes
 * through chained calls and does nothing to the items until start(), which either applies them
 * directly or builds a group of Qt animations that cleans up after itself.
 */
#include "KTView.h"

#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>

#include <cmath>

KTView::KTView(QQuickItem *item)
    : target(item)
{
}

QRectF KTView::frame() const
{
    // Position and size are the untransformed ones, so scale and rotation do not alter the frame.
    return target ? QRectF(target->position(), target->size()) : QRectF();
}

void KTView::setFrame(const QRectF &frame)
{
    if (!target)
        return;
    target->setPosition(frame.topLeft());
    target->setSize(frame.size());
}

QRectF KTView::bounds() const
{
    return target ? QRectF(QPointF(), target->size()) : QRectF();
}

bool KTView::isHidden() const
{
    // Qt reports effective visibility, so a view under a hidden parent is hidden here even after
    // setHidden(false).
    return !target || !target->isVisible();
}

void KTView::setHidden(bool hidden)
{
    if (target)
        target->setVisible(!hidden);
}

qreal KTView::alpha() const
{
    return target ? target->opacity() : 0;
}

void KTView::setAlpha(qreal alpha)
{
    if (target)
        target->setOpacity(alpha);
}

qreal KTView::scale() const
{
    // A null view answers 1, the neutral scale, rather than zero.
    return target ? target->scale() : 1;
}

void KTView::setScale(qreal scale)
{
    if (target)
        target->setScale(scale);
}

qreal KTView::rotation() const
{
    return target ? target->rotation() : 0;
}

void KTView::setRotation(qreal degrees)
{
    if (target)
        target->setRotation(degrees);
}

KTView KTView::superview() const
{
    return target ? KTView(target->parentItem()) : KTView();
}

QList<KTView> KTView::subviews() const
{
    QList<KTView> views;
    if (!target)
        return views;
    for (auto *child : target->childItems())
        views.append(KTView(child));
    return views;
}

void KTView::addSubview(const KTView &view)
{
    if (!target || !view.target)
        return;
    // Changes only the visual parent. The QObject parent, and with it the ownership of the item,
    // stays as it was.
    view.target->setParentItem(target);
}

void KTView::removeFromSuperview()
{
    if (target)
        target->setParentItem(nullptr);
}

bool KTView::isDescendantOf(const KTView &ancestor) const
{
    if (!ancestor.target)
        return false;
    // The walk starts at the view itself, which is why a view counts as its own descendant; a null
    // view never enters the loop.
    for (QQuickItem *item = target; item; item = item->parentItem()) {
        if (item == ancestor.target)
            return true;
    }
    return false;
}

QRectF KTView::convertRectToView(const QRectF &rect, const KTView &view) const
{
    if (!target)
        return rect;
    // A null destination makes Qt map into scene coordinates.
    return target->mapRectToItem(view.target, rect);
}

QRectF KTView::convertRectFromWindow(const QRectF &rect) const
{
    return target ? target->mapRectFromScene(rect) : rect;
}

QList<QObject *> KTView::gestureRecognizers() const
{
    QList<QObject *> handlers;
    if (!target)
        return handlers;
    // Goes through the QObject children, because pointer handlers are not items and would be
    // absent from childItems(). The check by class name also accepts subclasses.
    for (auto *child : target->children()) {
        if (child->inherits("QQuickPointerHandler") || child->inherits("QQuickMouseArea"))
            handlers.append(child);
    }
    return handlers;
}

int KTView::animationsInFlight() const
{
    if (!target)
        return 0;
    int running = 0;
    // Only direct children count: start() parents one sequence to the first view of a call, so a
    // four-property frame change counts once, and the other views in that call do not count it at
    // all.
    for (auto *animation : target->findChildren<QAbstractAnimation *>(Qt::FindDirectChildrenOnly))
        running += animation->state() == QAbstractAnimation::Running;
    return running;
}

// Seconds are rounded to whole milliseconds: 0.25 becomes 250, while 0.0004 becomes 0 and so
// counts as no duration.
KTViewAnimation::KTViewAnimation(double durationSeconds, double delaySeconds, QEasingCurve curve)
    : durationMs(int(std::lround(durationSeconds * 1000)))
    , delayMs(int(std::lround(delaySeconds * 1000)))
    , curve(std::move(curve))
{
}

KTViewAnimation &KTViewAnimation::add(const KTView &view, const char *property, qreal to)
{
    // Changes to null views are dropped here, so a call made only of null views ends up empty and
    // start() goes straight to the completion.
    if (view.item())
        changes.append({view.item(), property, to});
    return *this;
}

KTViewAnimation &KTViewAnimation::frame(const KTView &view, const QRectF &to)
{
    return add(view, "x", to.x()).add(view, "y", to.y()).add(view, "width", to.width()).add(view, "height", to.height());
}

KTViewAnimation &KTViewAnimation::alpha(const KTView &view, qreal to)
{
    return add(view, "opacity", to);
}

KTViewAnimation &KTViewAnimation::scale(const KTView &view, qreal to)
{
    return add(view, "scale", to);
}

KTViewAnimation &KTViewAnimation::rotation(const KTView &view, qreal to)
{
    return add(view, "rotation", to);
}

void KTViewAnimation::start(std::function<void()> completion)
{
    // A delay without a duration still takes the animated path: 0 s after 0.2 s pauses 200 ms and
    // then jumps to the end values.
    if (changes.isEmpty() || (durationMs <= 0 && delayMs <= 0)) {
        for (const auto &change : changes) {
            // The item may have been destroyed between add() and start().
            if (change.item)
                change.item->setProperty(change.property.constData(), change.to);
        }
        if (completion)
            completion();
        return;
    }
    // The animation belongs to the first view, so it ends with that view and can be counted.
    auto *owner = changes.constFirst().item.data();
    auto *sequence = new QSequentialAnimationGroup(owner);
    if (delayMs > 0)
        sequence->addPause(delayMs);
    auto *together = new QParallelAnimationGroup(sequence);
    for (const auto &change : changes) {
        // No start value is set, so each property begins from what it is when its animation
        // starts, after the delay, not from its value when the change was added.
        auto *animation = new QPropertyAnimation(change.item, change.property, together);
        animation->setDuration(durationMs);
        animation->setEasingCurve(curve);
        animation->setEndValue(change.to);
        together->addAnimation(animation);
    }
    sequence->addAnimation(together);
    // The sequence is also the connection's context, so if the first view is destroyed midway the
    // completion is dropped with it.
    if (completion)
        QObject::connect(sequence, &QAbstractAnimation::finished, sequence, std::move(completion));
    // The finished sequence deletes itself and the animations nested in it, so no caller has to
    // keep or free it.
    sequence->start(QAbstractAnimation::DeleteWhenStopped);
}
