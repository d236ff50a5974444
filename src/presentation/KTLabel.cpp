/*
 * Paints word-wrapped text inside a rectangle reduced by four margins. Each setter ignores an
 * unchanged value, otherwise stores the new one, schedules a repaint and only then emits its
 * signal, so a handler already reads the new value. The item's size is not derived from the text
 * or the margins.
 */
#include "KTLabel.h"

#include <QPainter>

KTLabel::KTLabel(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
}

void KTLabel::setText(const QString &text)
{
    if (labelText == text)
        return;
    labelText = text;
    update();
    emit textChanged();
}

void KTLabel::setFont(const QFont &font)
{
    if (labelFont == font)
        return;
    labelFont = font;
    update();
    emit fontChanged();
}

void KTLabel::setColor(const QColor &color)
{
    if (textColor == color)
        return;
    textColor = color;
    update();
    emit colorChanged();
}

void KTLabel::setAlignment(int alignment)
{
    if (textAlignment == alignment)
        return;
    textAlignment = alignment;
    update();
    emit alignmentChanged();
}

// Works on whichever margin member is passed by reference, so the four margins share one
// comparison, repaint and signal.
void KTLabel::setInset(float &inset, float value)
{
    if (inset == value)
        return;
    inset = value;
    update();
    emit insetsChanged();
}

void KTLabel::setTopInset(float inset)
{
    setInset(top, inset);
}

void KTLabel::setLeftInset(float inset)
{
    setInset(left, inset);
}

void KTLabel::setBottomInset(float inset)
{
    setInset(bottom, inset);
}

void KTLabel::setRightInset(float inset)
{
    setInset(right, inset);
}

// Goes through the single setters, so one call can emit insetsChanged up to four times, with some
// margins still old at the first ones.
void KTLabel::setInsets(float inset)
{
    setVerticalInsets(inset);
    setHorizontalInsets(inset);
}

void KTLabel::setHorizontalInsets(float inset)
{
    setLeftInset(inset);
    setRightInset(inset);
}

void KTLabel::setVerticalInsets(float inset)
{
    setTopInset(inset);
    setBottomInset(inset);
}

QRectF KTLabel::textRect(const QRectF &rect) const
{
    // With all margins at 8, a 100 by 40 rectangle at 0,0 becomes 84 by 24 at 8,8.
    return QRectF(rect.x() + left, rect.y() + top, rect.width() - left - right, rect.height() - top - bottom);
}

void KTLabel::drawTextInRect(QPainter *painter, const QRectF &rect)
{
    painter->setFont(labelFont);
    painter->setPen(textColor);
    painter->drawText(textRect(rect), textAlignment | Qt::TextWordWrap, labelText);
}

void KTLabel::paint(QPainter *painter)
{
    drawTextInRect(painter, boundingRect());
}
