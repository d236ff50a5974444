#pragma once

#include "KTEntityDescription.h"

#include <QHashFunctions>
#include <QMetaType>
#include <QString>

// Identifies a record in the store: its entity and its row in the table of the entity's
// hierarchy. A record not saved yet has a negative, process-unique temporary row. Two plain
// words, so that the many copies and look-ups of a large import cost next to nothing.
struct KTObjectID {
    const KTEntityDescription *entity = nullptr;
    qint64 row = 0;

    bool isTemporary() const { return row < 0; }
    bool isNull() const { return row == 0; }
    QString entityName() const { return entity ? entity->name : QString(); }
    // Entities of one hierarchy share its table, so their rows are the same records.
    bool operator==(const KTObjectID &other) const
    {
        return row == other.row && (entity == other.entity || (entity && other.entity && entity->root == other.entity->root));
    }
    QString toString() const { return entityName() + QLatin1Char('/') + QString::number(row); }
};

// Rows rarely repeat across tables, so the row alone spreads ids well.
inline size_t qHash(const KTObjectID &id, size_t seed = 0)
{
    return qHash(id.row, seed);
}

Q_DECLARE_METATYPE(KTObjectID)
