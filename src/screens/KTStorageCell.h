#pragma once

#include "presentation/KTTableView.h"
#include "presentation/KTTableViewCell.h"

// A row of the storage screen: a downloaded class's name and the room it takes.
class KTStorageCell : public KTTableViewCell
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title NOTIFY contentChanged)
    Q_PROPERTY(QString sizeText READ sizeText NOTIFY contentChanged)

public:
    explicit KTStorageCell(QQuickItem *parent = nullptr);

    QString title() const { return name; }
    QString sizeText() const { return size; }
    void setContent(const QString &title, const QString &sizeText);

signals:
    void contentChanged();

private:
    QString name;
    QString size;
};
