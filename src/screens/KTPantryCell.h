#pragma once

#include "presentation/KTTableView.h"
#include "presentation/KTTableViewCell.h"

#include <QString>

#include <memory>

class KTPantry;

// A row of the pantry list: the product's name beside a checkbox that is ticked while the row
// is selected.
class KTPantryCell : public KTTableViewCell
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name NOTIFY itemChanged)
    Q_PROPERTY(QString checkboxImage READ checkboxImage NOTIFY checkboxImageChanged)

public:
    explicit KTPantryCell(QQuickItem *parent = nullptr);

    const std::shared_ptr<KTPantry> &item() const { return product; }
    void setItem(const std::shared_ptr<KTPantry> &item);
    QString name() const { return productName; }
    QString checkboxImage() const;
    void setSelected(bool selected) override;

signals:
    void itemChanged();
    void checkboxImageChanged();

private:
    std::shared_ptr<KTPantry> product;
    QString productName;
};
