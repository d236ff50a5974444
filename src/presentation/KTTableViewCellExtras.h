#pragma once

class QQuickItem;

namespace KTTableViewCellExtras {
// The list view that holds the cell: the nearest ancestor that is a ListView, or null.
QQuickItem *tableView(const QQuickItem *cell);
}
