/*
 * Finds the enclosing list by its class name, because Qt Quick's ListView class is not public C++
 * API.
 */
#include "KTTableViewCellExtras.h"

#include <QQuickItem>

QQuickItem *KTTableViewCellExtras::tableView(const QQuickItem *cell)
{
    for (QQuickItem *item = cell ? cell->parentItem() : nullptr; item; item = item->parentItem()) {
        if (item->inherits("QQuickListView"))
            return item;
    }
    return nullptr;
}
