/*
 * Maps between flat row numbers, which the QML views use, and section and row pairs, which the
 * table uses, by summing the per-section counts on demand. The counts are the only state, so a
 * flat position holds only until the next change. Every change updates them between the matching
 * begin and end calls, as QAbstractItemModel requires for the views to stay in step.
 */
#include "KTTableViewModel.h"

#include "KTTableView.h"

#include <numeric>

KTTableViewModel::KTTableViewModel(KTTableView *table)
    : QAbstractListModel(table)
    , table(table)
{
}

int KTTableViewModel::rowCount(const QModelIndex &parent) const
{
    // The model is a flat list: no row has children.
    if (parent.isValid())
        return 0;
    return std::accumulate(counts.cbegin(), counts.cend(), 0);
}

QVariant KTTableViewModel::data(const QModelIndex &index, int role) const
{
    const KTIndexPath path = indexPathAt(index.row());
    if (!path.isValid())
        return {};
    switch (role) {
    case TableViewRole:
        return QVariant::fromValue(table.data());
    case SectionKeyRole:
        // ListView starts a section where this text changes, so neighbouring sections with the
        // same title still get a header each.
        return QString::number(path.section);
    default:
        return {};
    }
}

QHash<int, QByteArray> KTTableViewModel::roleNames() const
{
    return {{TableViewRole, "tableView"}, {SectionKeyRole, "sectionKey"}};
}

void KTTableViewModel::reset(const QList<int> &rowsPerSection)
{
    beginResetModel();
    counts = rowsPerSection;
    endResetModel();
}

// Removes the old rows and then inserts the new ones at the same start, which depends only on the
// sections before. With counts 2, 3, 1, giving section 1 four rows removes rows 2 to 4 and inserts
// rows 2 to 5. An empty range is skipped, since begin calls need at least one row.
void KTTableViewModel::replaceSection(int section, int rows)
{
    if (section < 0 || section >= counts.size())
        return;
    const int first = sectionStart(section);
    if (counts[section] > 0) {
        beginRemoveRows({}, first, first + counts[section] - 1);
        counts[section] = 0;
        endRemoveRows();
    }
    if (rows > 0) {
        beginInsertRows({}, first, first + rows - 1);
        counts[section] = rows;
        endInsertRows();
    }
}

void KTTableViewModel::removeRow(const KTIndexPath &indexPath)
{
    const int flat = flatIndex(indexPath);
    if (flat < 0)
        return;
    beginRemoveRows({}, flat, flat);
    --counts[indexPath.section];
    endRemoveRows();
}

void KTTableViewModel::insertRow(const KTIndexPath &indexPath)
{
    // Unlike flatIndex, a row equal to the count is accepted here: it appends to the section.
    if (indexPath.section < 0 || indexPath.section >= counts.size() || indexPath.row < 0
        || indexPath.row > counts[indexPath.section])
        return;
    const int flat = sectionStart(indexPath.section) + indexPath.row;
    beginInsertRows({}, flat, flat);
    ++counts[indexPath.section];
    endInsertRows();
}

int KTTableViewModel::rowsInSection(int section) const
{
    return section >= 0 && section < counts.size() ? counts[section] : 0;
}

int KTTableViewModel::flatIndex(const KTIndexPath &indexPath) const
{
    if (indexPath.section < 0 || indexPath.section >= counts.size() || indexPath.row < 0
        || indexPath.row >= counts[indexPath.section])
        return -1;
    return sectionStart(indexPath.section) + indexPath.row;
}

// The section must lie between 0 and the number of sections; callers check it first.
int KTTableViewModel::sectionStart(int section) const
{
    return std::accumulate(counts.cbegin(), counts.cbegin() + section, 0);
}

KTIndexPath KTTableViewModel::indexPathAt(int flatRow) const
{
    if (flatRow < 0)
        return {};
    // Takes off each section's count until the rest fits. With counts 2, 0, 3, flat row 3 becomes
    // 1 after section 0, passes the empty section and ends as section 2, row 1.
    for (int section = 0; section < counts.size(); ++section) {
        if (flatRow < counts[section])
            return {section, flatRow};
        flatRow -= counts[section];
    }
    return {};
}
