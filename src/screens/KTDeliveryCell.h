#pragma once

#include "presentation/KTTableView.h"
#include "presentation/KTTableViewCell.h"

#include <QDateTime>

#include <memory>
#include <optional>

class KTDeliveryWindow;

// A row of the delivery screen: a radio image and "Today: <window>" or "Tomorrow: <window>".
class KTDeliveryCell : public KTTableViewCell
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(QString radioImage READ radioImage NOTIFY selectedChanged)
    Q_PROPERTY(bool rowHidden READ isRowHidden NOTIFY rowHiddenChanged)

public:
    explicit KTDeliveryCell(QQuickItem *parent = nullptr);

    std::optional<QDateTime> day() const { return deliveryDay; }
    void setDay(const QDateTime &day);
    std::shared_ptr<KTDeliveryWindow> deliveryWindow() const { return window; }
    void setDeliveryWindow(const std::shared_ptr<KTDeliveryWindow> &deliveryWindow);
    bool isRowHidden() const { return hiddenRow; }
    void setRowHidden(bool hidden);

    QString title() const { return shownTitle; }
    QString radioImage() const;

    void prepareForReuse() override;

    // Midnight UTC of that calendar date.
    static QDateTime dateWithYear(int year, int month, int day);
    // Whole days from the start of the first date's day to the start of the second's.
    static qint64 _daysBetweenDate(const QDateTime &first, const QDateTime &second);

signals:
    void titleChanged();
    void rowHiddenChanged();

private:
    void _updateLabel();

    std::optional<QDateTime> deliveryDay;
    std::shared_ptr<KTDeliveryWindow> window;
    QString shownTitle;
    bool hiddenRow = false;
};
