/*
 * Sorts left-button presses on the handle into taps and drags. A press starts the tracking,
 * movement of at least the platform's start-drag distance makes it a drag, and a release or a lost
 * grab ends it. `pressed` gates the later handlers, so a move or release without a press reports
 * nothing.
 */
#include "KTMenuHandle.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>

KTMenuHandle::KTMenuHandle(QQuickItem *parent)
    : QQuickItem(parent)
{
    setAcceptedMouseButtons(Qt::LeftButton);
}

void KTMenuHandle::mousePressEvent(QMouseEvent *event)
{
    pressed = true;
    panning = false;
    pressPosition = lastPosition = event->scenePosition();
    event->accept();
}

void KTMenuHandle::mouseMoveEvent(QMouseEvent *event)
{
    if (!pressed)
        return;
    const QPointF position = event->scenePosition();
    if (!panning) {
        if ((position - pressPosition).manhattanLength() < QGuiApplication::styleHints()->startDragDistance())
            return;
        panning = true;
        // A list or flickable under the panel must not take the drag over.
        setKeepMouseGrab(true);
        // lastPosition still holds the press point here, so this first report includes the
        // distance that was used up by the threshold.
        emit panned(PanState::Began, lastPosition, position);
    } else {
        emit panned(PanState::Changed, lastPosition, position);
    }
    lastPosition = position;
}

void KTMenuHandle::mouseReleaseEvent(QMouseEvent *event)
{
    if (!pressed)
        return;
    // Cleared first, so an ungrab that follows the release does not report a finished drag as
    // cancelled.
    pressed = false;
    setKeepMouseGrab(false);
    if (!panning) {
        emit tapped();
        return;
    }
    panning = false;
    emit panned(PanState::Ended, lastPosition, event->scenePosition());
}

void KTMenuHandle::mouseUngrabEvent()
{
    if (!pressed)
        return;
    pressed = false;
    if (panning)
        emit panned(PanState::Cancelled, lastPosition, lastPosition);
    panning = false;
}
