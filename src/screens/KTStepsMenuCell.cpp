/*
 * Stores the row's number, text and highlight item, and signals a property only when its value
 * changes. The highlight item and the highlighted flag can arrive in either order, as both setters
 * end in showHighlight().
 */
#include "KTStepsMenuCell.h"

#include "presentation/KTView.h"

KTStepsMenuCell::KTStepsMenuCell(QQuickItem *parent)
    : KTTableViewCell(parent)
{
}

void KTStepsMenuCell::setStepNumber(const QString &stepNumber)
{
    if (stepNumber == number)
        return;
    number = stepNumber;
    emit stepNumberChanged();
}

void KTStepsMenuCell::setStepText(const QString &stepText)
{
    if (stepText == text)
        return;
    text = stepText;
    emit stepTextChanged();
}

void KTStepsMenuCell::setBackgroundImageView(QQuickItem *view)
{
    if (view == highlight)
        return;
    highlight = view;
    // A newly attached item takes on the flag already stored.
    showHighlight();
    emit backgroundImageViewChanged();
}

void KTStepsMenuCell::setHighlighted(bool isHighlighted)
{
    highlighted = isHighlighted;
    showHighlight();
}

void KTStepsMenuCell::showHighlight()
{
    KTView(highlight).setHidden(!highlighted);
}
