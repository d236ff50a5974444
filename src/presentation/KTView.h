#pragma once

#include "utilities/KTCoordinateSpace.h"

#include <QEasingCurve>
#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>

#include <functional>

// What the controllers see of a scene item: a view with a frame in its superview's
// coordinates, bounds, visibility, alpha and a transform around its centre. A null view answers
// zeros and ignores changes, so a controller whose outlet was never set does not crash.
class KTView : public KTCoordinateSpace
{
public:
    KTView(QQuickItem *item = nullptr);

    QQuickItem *item() const { return target; }
    bool isNull() const { return target.isNull(); }
    bool operator==(const KTView &other) const { return target == other.target; }

    QRectF frame() const;
    void setFrame(const QRectF &frame);
    QRectF bounds() const;
    bool isHidden() const;
    void setHidden(bool hidden);
    qreal alpha() const;
    void setAlpha(qreal alpha);
    qreal scale() const;
    void setScale(qreal scale);
    // Degrees, clockwise, around the view's centre.
    qreal rotation() const;
    void setRotation(qreal degrees);

    KTView superview() const;
    QList<KTView> subviews() const;
    void addSubview(const KTView &view);
    void removeFromSuperview();
    // True for the view itself and anything below it.
    bool isDescendantOf(const KTView &ancestor) const;

    QRectF convertRectToView(const QRectF &rect, const KTView &view) const;
    QRectF convertRectFromWindow(const QRectF &rect) const override;

    // The input handlers attached to this view itself (pointer handlers and mouse areas), the
    // scene's counterpart of gesture recognizers.
    QList<QObject *> gestureRecognizers() const;
    // Animations started on this view that have not finished yet.
    int animationsInFlight() const;

private:
    QPointer<QQuickItem> target;
};

// One "animate with duration, delay, curve and completion" call: every change added is
// animated together; the completion runs once, on the main thread, when all have finished.
class KTViewAnimation
{
public:
    explicit KTViewAnimation(double durationSeconds, double delaySeconds = 0,
                             QEasingCurve curve = QEasingCurve::InOutQuad);

    KTViewAnimation &frame(const KTView &view, const QRectF &to);
    KTViewAnimation &alpha(const KTView &view, qreal to);
    KTViewAnimation &scale(const KTView &view, qreal to);
    KTViewAnimation &rotation(const KTView &view, qreal to);

    // With no duration and no delay the changes apply at once and the completion runs before
    // this returns.
    void start(std::function<void()> completion = {});

private:
    struct Change {
        QPointer<QQuickItem> item;
        QByteArray property;
        qreal to;
    };
    KTViewAnimation &add(const KTView &view, const char *property, qreal to);

    int durationMs;
    int delayMs;
    QEasingCurve curve;
    QList<Change> changes;
};
