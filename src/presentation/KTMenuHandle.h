#pragma once

#include <QPointF>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// The part of a side panel that stays in reach: a tap on it toggles the panel, a drag moves it.
// It reports the drag as scene positions, and the panels it belongs to measure it in their
// own coordinates.
class KTMenuHandle : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT

public:
    enum class PanState { Began, Changed, Ended, Cancelled };

    explicit KTMenuHandle(QQuickItem *parent = nullptr);

    // A press from the keyboard or a screen reader: the same as a tap.
    Q_INVOKABLE void activate() { emit tapped(); }

signals:
    void tapped();
    // The finger went from `from` to `to` (scene positions) since the previous report.
    void panned(KTMenuHandle::PanState state, QPointF from, QPointF to);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseUngrabEvent() override;

private:
    QPointF pressPosition;
    QPointF lastPosition;
    bool pressed = false;
    bool panning = false;
};
