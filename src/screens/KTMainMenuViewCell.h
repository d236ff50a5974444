#pragma once

#include "presentation/KTTableView.h"
#include "presentation/KTTableViewCell.h"

// A row of the main menu: the entry's text, white on the accent while it is the chosen entry.
class KTMainMenuViewCell : public KTTableViewCell
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text NOTIFY textChanged)

public:
    explicit KTMainMenuViewCell(QQuickItem *parent = nullptr);

    QString text() const { return label; }
    void setText(const QString &text);

signals:
    void textChanged();

private:
    QString label;
};
