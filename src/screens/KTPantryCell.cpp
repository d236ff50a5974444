#include "KTPantryCell.h"

#include "model/KTPantry.h"

KTPantryCell::KTPantryCell(QQuickItem *parent)
    : KTTableViewCell(parent)
{
}

void KTPantryCell::setItem(const std::shared_ptr<KTPantry> &item)
{
    if (item == product)
        return;
    product = item;
    productName = item ? item->name().value_or(QString()) : QString();
    emit itemChanged();
}

QString KTPantryCell::checkboxImage() const
{
    return isSelected() ? QStringLiteral("pantry_selected.png") : QStringLiteral("pantry_unselected.png");
}

void KTPantryCell::setSelected(bool selected)
{
    const bool changed = selected != isSelected();
    KTTableViewCell::setSelected(selected);
    if (changed)
        emit checkboxImageChanged();
}
