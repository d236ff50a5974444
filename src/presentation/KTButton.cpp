/*
 * Paints the button and turns a left press and release into clicked(). Each setter ignores an
 * unchanged value, and otherwise stores it, requests a repaint with update() and emits its signal,
 * the border setters by way of _updateBorder.
 */
#include "KTButton.h"

#include <QMouseEvent>
#include <QPainter>

KTButton::KTButton(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    // Items accept no mouse buttons by default, so without this no press would arrive.
    setAcceptedMouseButtons(Qt::LeftButton);
}

void KTButton::setTitle(const QString &title)
{
    if (titleText == title)
        return;
    titleText = title;
    update();
    emit titleChanged();
}

void KTButton::setFont(const QFont &font)
{
    if (titleFont == font)
        return;
    titleFont = font;
    update();
    emit fontChanged();
}

void KTButton::setTitleColor(const QColor &color)
{
    if (titleTextColor == color)
        return;
    titleTextColor = color;
    update();
    emit titleColorChanged();
}

void KTButton::setBackgroundColor(const QColor &color)
{
    if (fill == color)
        return;
    fill = color;
    update();
    emit backgroundColorChanged();
}

void KTButton::setBorderColor(const QColor &color)
{
    if (strokeColor == color)
        return;
    strokeColor = color;
    _updateBorder();
}

void KTButton::setBorderWidth(float width)
{
    if (strokeWidth == width)
        return;
    strokeWidth = width;
    _updateBorder();
}

void KTButton::_updateBorder()
{
    update();
    emit borderChanged();
}

void KTButton::paint(QPainter *painter)
{
    const QRectF area = boundingRect();
    painter->fillRect(area, fill);
    if (strokeWidth > 0 && strokeColor.isValid()) {
        // The border lies inside the bounds, as a layer's border does.
        const qreal half = strokeWidth / 2.0;
        painter->setPen(QPen(strokeColor, strokeWidth));
        painter->setBrush(Qt::NoBrush);
        // A pen is centred on its path, so the rectangle moves in by half the width: a width of 4
        // insets it by 2 and covers exactly the outer 4 units.
        painter->drawRect(area.adjusted(half, half, -half, -half));
    }
    painter->setFont(titleFont);
    painter->setPen(titleTextColor);
    painter->drawText(area, Qt::AlignCenter, titleText);
}

void KTButton::mousePressEvent(QMouseEvent *event)
{
    // Accepting the press makes this item the one that receives the release.
    event->accept();
}

void KTButton::mouseReleaseEvent(QMouseEvent *event)
{
    // Letting go outside the button cancels the click.
    if (contains(event->position()))
        emit clicked();
}
