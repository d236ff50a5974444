/*
 * Holds one row's two display strings and signals a change only when either differs.
 */
#include "KTStorageCell.h"

KTStorageCell::KTStorageCell(QQuickItem *parent)
    : KTTableViewCell(parent)
{
}

void KTStorageCell::setContent(const QString &title, const QString &sizeText)
{
    if (title == name && sizeText == size)
        return;
    name = title;
    size = sizeText;
    emit contentChanged();
}
