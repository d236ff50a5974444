/*
 * Holds one menu row's text and signals only when it really changes.
 */
#include "KTMainMenuViewCell.h"

KTMainMenuViewCell::KTMainMenuViewCell(QQuickItem *parent)
    : KTTableViewCell(parent)
{
}

void KTMainMenuViewCell::setText(const QString &text)
{
    if (text == label)
        return;
    label = text;
    emit textChanged();
}
