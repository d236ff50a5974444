#pragma once

#include "presentation/KTBaseViewController.h"
#include "presentation/KTTableView.h"

#include <QDateTime>
#include <QPointer>
#include <QVariantMap>

#include <memory>
#include <optional>

class KTActivityOverlay;
class KTApiError;
class KTDeliveryWindow;

// Checkout step 2: four delivery slots from the windows the service gave for the shipping
// postal code, today's until their cut-off and tomorrow's after it, and the order's submission.
class KTCheckoutDeliveryViewController : public KTBaseViewController, public KTTableViewDataSource, public KTTableViewDelegate
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(KTTableView *tableView READ tableView WRITE setTableView NOTIFY tableViewChanged)
    Q_PROPERTY(QString deliveryNotes READ deliveryNotes NOTIFY deliveryNotesChanged)
    Q_PROPERTY(bool hasWindows READ hasWindows NOTIFY windowsChanged)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

public:
    static constexpr int kRowCount = 4;
    static constexpr qint64 kSecondsPerDay = 86400;

    // How a row shows: its window, its day, and whether it is hidden.
    struct Slot {
        std::shared_ptr<KTDeliveryWindow> window;
        QDateTime day;
        bool today = false;
        bool hidden = false;
    };

    explicit KTCheckoutDeliveryViewController(QQuickItem *parent = nullptr);
    ~KTCheckoutDeliveryViewController() override;

    KTTableView *tableView() const { return table; }
    void setTableView(KTTableView *tableView);
    QString deliveryNotes() const { return notes; }
    bool hasWindows() const { return !windows.isEmpty(); }
    QVariantMap texts() const;
    bool isSubmitting() const { return submitting; }
    std::shared_ptr<KTDeliveryWindow> selectedWindow() const { return chosenWindow; }
    std::optional<QDateTime> selectedDate() const { return chosenDate; }

    // 0 for a negative row, the row below the window count, else the row modulo the count.
    int _translateIndex(int row) const;
    // The slot of row `row` at the moment `now`; no window without windows.
    Slot slotForRow(int row, const QDateTime &now) const;

    void viewDidLoad() override;

    int numberOfRowsInSection(KTTableView *tableView, int section) override;
    void cellForRowAtIndexPath(KTTableView *tableView, KTTableViewCell *cell, const KTIndexPath &indexPath) override;
    void didSelectRowAtIndexPath(KTTableView *tableView, const KTIndexPath &indexPath) override;

    Q_INVOKABLE void _onDonePress();
    void checkout();

    // The message key of a failed order, by the error's type.
    static const char *failureMessageKey(const std::shared_ptr<KTApiError> &error);

signals:
    void tableViewChanged();
    void deliveryNotesChanged();
    void windowsChanged();

private:
    void finish(bool success, const std::shared_ptr<KTApiError> &error);
    void leaveCheckout();

    QPointer<KTTableView> table;
    QList<std::shared_ptr<KTDeliveryWindow>> windows;
    std::shared_ptr<KTDeliveryWindow> chosenWindow;
    std::optional<QDateTime> chosenDate;
    QString notes;
    bool submitting = false;
    QPointer<KTActivityOverlay> overlay;
};
