#pragma once

#include "presentation/KTTableView.h"
#include "presentation/KTTableViewCell.h"

#include <QString>

// A row of the order screen's ingredients: one line of the kit.
class KTIngredientCell : public KTTableViewCell
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString label READ label NOTIFY labelChanged)

public:
    explicit KTIngredientCell(QQuickItem *parent = nullptr);

    QString label() const { return line; }
    void setLabel(const QString &label);

signals:
    void labelChanged();

private:
    QString line;
};
