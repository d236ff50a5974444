#pragma once

#include "presentation/KTMenuViewController.h"
#include "presentation/KTTableView.h"

#include <QPointer>

class KTNotificationObserver;

// The download queue panel at the right edge of the main screen: the class download in progress
// ("Current Download") above the waiting ones ("Pending Downloads"), read from the queue each
// time, never stored. A row swiped away cancels its download; the queue's update removes it.
// With no class download left it asks its host (the KTQueueMenuDelegate that is its container,
// or else the screen embedding it) to hide it.
class KTQueueMenuViewController : public KTMenuViewController, public KTTableViewDataSource, public KTTableViewDelegate
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(KTTableView *tableView READ tableView WRITE setTableView NOTIFY tableViewChanged)
    Q_PROPERTY(int headerInset READ headerInset CONSTANT)

public:
    enum Section { CurrentSection = 0, PendingSection = 1 };
    static constexpr qreal kHeaderHeight = 80;
    static constexpr qreal kFooterHeight = 0.1;

    explicit KTQueueMenuViewController(QQuickItem *parent = nullptr);
    ~KTQueueMenuViewController() override;

    KTTableView *tableView() const { return table; }
    void setTableView(KTTableView *tableView);
    // Where a section header's text starts: 20 on a tablet, 30 on a phone.
    int headerInset() const;

    // Shows the queue as it is now; asks the host to hide the panel when no class download is left.
    void onQueueUpdate();
    // A row's delete from the keyboard or an assistive tool: as a swipe and a tap on delete.
    Q_INVOKABLE void _onDeletePress(int section, int row);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    int numberOfSectionsInTableView(KTTableView *tableView) override;
    int numberOfRowsInSection(KTTableView *tableView, int section) override;
    void cellForRowAtIndexPath(KTTableView *tableView, KTTableViewCell *cell, const KTIndexPath &indexPath) override;
    QString titleForHeaderInSection(KTTableView *tableView, int section) override;
    qreal heightForHeaderInSection(KTTableView *tableView, int section) override;
    qreal heightForFooterInSection(KTTableView *tableView, int section) override;
    bool canEditRowAtIndexPath(KTTableView *tableView, const KTIndexPath &indexPath) override;
    void commitEditingStyle(KTTableView *tableView, KTTableViewCellEditingStyle style, const KTIndexPath &indexPath) override;

signals:
    void tableViewChanged();

private:
    KTBaseViewController *hostScreen() const;

    QPointer<KTTableView> table;
    KTNotificationObserver *queueUpdates;
};
