#pragma once

#include <QHashFunctions>
#include <QMetaType>
#include <QString>

// Identifies a record in the store: its entity, the table of its hierarchy and its row.
// A record not saved yet has a negative, process-unique temporary row.
struct KTObjectID {
    QString entity;
    QString table;
    qint64 row = 0;

    bool isTemporary() const { return row < 0; }
    bool isNull() const { return row == 0; }
    bool operator==(const KTObjectID &other) const { return row == other.row && table == other.table; }
    QString toString() const { return entity + QLatin1Char('/') + QString::number(row); }
};

inline size_t qHash(const KTObjectID &id, size_t seed = 0)
{
    return qHashMulti(seed, id.table, id.row);
}

Q_DECLARE_METATYPE(KTObjectID)
