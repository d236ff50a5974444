#pragma once

#include "presentation/KTBaseViewController.h"
#include "presentation/KTTableView.h"
#include "server/KTStorageUsage.h"

#include <QPointer>

#include <functional>

// What the downloaded classes take on the disk: each class with its size, their total, the
// download queue's partial files apart, and the room left. Sizes are read from the disk when the
// screen shows and whenever a download ends or something is removed; a class goes after a
// confirmation, all of them after another.
class KTStorageViewController : public KTBaseViewController, public KTTableViewDataSource, public KTTableViewDelegate
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(KTTableView *tableView READ tableView WRITE setTableView NOTIFY tableViewChanged)
    Q_PROPERTY(bool measuring READ isMeasuring NOTIFY reportChanged)
    Q_PROPERTY(bool empty READ isEmpty NOTIFY reportChanged)
    Q_PROPERTY(QString totalText READ totalText NOTIFY reportChanged)
    Q_PROPERTY(QString freeText READ freeText NOTIFY reportChanged)
    Q_PROPERTY(QString partialText READ partialText NOTIFY reportChanged)
    Q_PROPERTY(bool hasPartialFiles READ hasPartialFiles NOTIFY reportChanged)

public:
    explicit KTStorageViewController(QQuickItem *parent = nullptr);
    ~KTStorageViewController() override;

    KTTableView *tableView() const { return table; }
    void setTableView(KTTableView *tableView);
    bool isMeasuring() const { return pending > 0; }
    bool isEmpty() const { return shown.classes.isEmpty(); }
    QString totalText() const;
    QString freeText() const;
    QString partialText() const;
    bool hasPartialFiles() const { return shown.partialBytes > 0; }
    const KTStorageReport &report() const { return shown; }

    void viewWillAppear(bool animated) override;
    // Reads the disk again; a measure overtaken by a newer one is dropped.
    Q_INVOKABLE void refresh();
    // Each asks first; the removal runs on the confirming button.
    Q_INVOKABLE void _onDeletePress(int row);
    Q_INVOKABLE void _onDeleteAllPress();
    Q_INVOKABLE void _onRemovePartialPress();
    Q_INVOKABLE void _onBackPress();

    int numberOfRowsInSection(KTTableView *tableView, int section) override;
    void cellForRowAtIndexPath(KTTableView *tableView, KTTableViewCell *cell, const KTIndexPath &indexPath) override;

signals:
    void tableViewChanged();
    void reportChanged();

private:
    void showReport(const KTStorageReport &report);
    void confirm(const QString &message, std::function<void()> removal);

    QPointer<KTTableView> table;
    KTStorageReport shown;
    quint64 generation = 0;
    int pending = 0;
};
