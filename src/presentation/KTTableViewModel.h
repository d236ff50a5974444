#pragma once

#include "KTIndexPath.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>

class KTTableView;

// The rows of a sectioned list laid end to end for a QML ListView or GridView. It holds only the
// row counts; every row carries its table, which the cell delegate binds to, and its section.
class KTTableViewModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { TableViewRole = Qt::UserRole + 1, SectionKeyRole };

    explicit KTTableViewModel(KTTableView *table);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void reset(const QList<int> &rowsPerSection);
    // Replaces one section's rows: the views drop that section's delegates and make new ones,
    // and leave every other section's delegates as they are.
    void replaceSection(int section, int rows);
    void removeRow(const KTIndexPath &indexPath);
    void insertRow(const KTIndexPath &indexPath);

    int sectionCount() const { return counts.size(); }
    int rowsInSection(int section) const;
    // Position among all rows, or -1 when the index path is not in the list.
    int flatIndex(const KTIndexPath &indexPath) const;
    KTIndexPath indexPathAt(int flatRow) const;

private:
    int sectionStart(int section) const;

    QPointer<KTTableView> table;
    QList<int> counts;
};
