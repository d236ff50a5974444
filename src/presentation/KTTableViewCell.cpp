#include "KTTableViewCell.h"

#include "KTTableView.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>

#include <algorithm>
#include <cmath>

KTTableViewCell::KTTableViewCell(QQuickItem *parent)
    : QQuickItem(parent)
{
    setAcceptedMouseButtons(Qt::LeftButton);
    setClip(true);
}

void KTTableViewCell::setTableView(KTTableView *tableView)
{
    if (tableView == table)
        return;
    table = tableView;
    emit tableViewChanged();
    takeRow();
}

void KTTableViewCell::setModelRow(int row)
{
    if (row == rowInModel)
        return;
    rowInModel = row;
    emit modelRowChanged();
    takeRow();
}

void KTTableViewCell::activate()
{
    if (table && !isShowingDelete())
        table->cellWasTapped(path);
}

void KTTableViewCell::takeRow()
{
    // Until both the table and a row are known there is nothing to look up; whichever setter comes
    // second does the fill.
    if (!table || rowInModel < 0)
        return;
    const KTIndexPath shown = table->indexPathForModelRow(rowInModel);
    const quint64 generation = table->generationOfSection(shown.section);
    // A cell that only moved along with its row (rows inserted or removed before it) keeps
    // what it shows.
    if (shown == path && generation == filledGeneration)
        return;
    // Local to this call, and separate from the member of the same name that tracks the drag.
    const bool moved = shown != path;
    path = shown;
    filledGeneration = generation;
    if (moved)
        emit indexPathChanged();
    if (!path.isValid())
        return;
    prepareForReuse();
    table->fillCell(this, path);
}

void KTTableViewCell::prepareForReuse()
{
    swiping = false;
    pressed = false;
    setSwipeOffset(0);
}

void KTTableViewCell::setSelected(bool isSelected)
{
    if (isSelected == selected)
        return;
    selected = isSelected;
    emit selectedChanged();
}

void KTTableViewCell::setDeleteWidth(qreal width)
{
    if (qFuzzyCompare(width, revealWidth))
        return;
    revealWidth = width;
    emit deleteWidthChanged();
}

void KTTableViewCell::setSwipeOffset(qreal swipe)
{
    // qFuzzyCompare cannot compare usefully against 0, the resting offset, so both sides are
    // shifted by 1.
    if (qFuzzyCompare(swipe + 1, offset + 1))
        return;
    offset = swipe;
    emit swipeOffsetChanged();
}

void KTTableViewCell::hideDelete()
{
    swiping = false;
    setSwipeOffset(0);
}

bool KTTableViewCell::pressedOnDelete(QPointF position) const
{
    return isShowingDelete() && position.x() >= width() - revealWidth;
}

void KTTableViewCell::mousePressEvent(QMouseEvent *event)
{
    pressed = true;
    moved = false;
    swiping = false;
    pressPosition = event->position();
    offsetAtPress = offset;
    event->accept();
}

void KTTableViewCell::mouseMoveEvent(QMouseEvent *event)
{
    if (!pressed)
        return;
    const QPointF delta = event->position() - pressPosition;
    const int threshold = QGuiApplication::styleHints()->startDragDistance();
    if (!moved && (std::abs(delta.x()) > threshold || std::abs(delta.y()) > threshold))
        moved = true;
    const bool sideways = std::abs(delta.x()) > std::abs(delta.y());
    if (!swiping && moved && sideways && table && table->canEditRowAtIndexPath(path)) {
        swiping = true;
        // The list must not take a sideways swipe over for scrolling.
        setKeepMouseGrab(true);
    }
    // Counted from the offset at the press, so an open cell can be dragged shut: opened at -80 and
    // moved by 50, it stands at -30.
    if (swiping)
        setSwipeOffset(std::clamp(offsetAtPress + delta.x(), -width(), 0.0));
}

void KTTableViewCell::mouseReleaseEvent(QMouseEvent *event)
{
    if (!pressed)
        return;
    pressed = false;
    setKeepMouseGrab(false);
    if (swiping) {
        // With a delete width of 80, letting go at -41 opens to -80, while -40 closes to 0.
        swiping = false;
        // Past half the delete area it stays open on it, otherwise it closes.
        setSwipeOffset(offset < -revealWidth / 2 ? -revealWidth : 0);
        return;
    }
    if (moved)
        return;
    // Press and release must both fall on the delete area, so sliding onto it does not delete.
    if (pressedOnDelete(event->position()) && pressedOnDelete(pressPosition)) {
        hideDelete();
        if (table)
            table->commitDelete(path);
        return;
    }
    if (isShowingDelete()) {
        hideDelete();
        return;
    }
    if (table)
        table->cellWasTapped(path);
}

// Losing the grab mid-swipe closes the cell. After an ordinary release swiping is already false,
// so an opened delete area stays open.
void KTTableViewCell::mouseUngrabEvent()
{
    pressed = false;
    if (swiping)
        hideDelete();
}
