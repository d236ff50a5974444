#pragma once

#include <QDebug>
#include <QHashFunctions>
#include <QMetaType>

// A row of a sectioned list, or an item of a collection (row is the item's number).
struct KTIndexPath {
    int section = -1;
    int row = -1;

    int item() const { return row; }
    bool isValid() const { return section >= 0 && row >= 0; }
    friend bool operator==(const KTIndexPath &, const KTIndexPath &) = default;
};
Q_DECLARE_METATYPE(KTIndexPath)

inline size_t qHash(const KTIndexPath &path, size_t seed = 0)
{
    return qHashMulti(seed, path.section, path.row);
}

inline QDebug operator<<(QDebug debug, const KTIndexPath &path)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "KTIndexPath(" << path.section << ", " << path.row << ')';
    return debug;
}
