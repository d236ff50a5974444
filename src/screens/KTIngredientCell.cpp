/*
 * Holds an ingredient row's text and emits labelChanged only when it differs.
 */
#include "KTIngredientCell.h"

KTIngredientCell::KTIngredientCell(QQuickItem *parent)
    : KTTableViewCell(parent)
{
}

void KTIngredientCell::setLabel(const QString &label)
{
    if (label == line)
        return;
    line = label;
    emit labelChanged();
}
