#pragma once

// A catalogue as the server sends it, for the object-store benchmarks: recipe dictionaries
// over shared pools of tags and pantry products, most of those pools already stored, and a
// plain SQLite importer of the same dictionaries writing the rows the object store writes.
#include <QList>
#include <QString>
#include <QVariantMap>

struct sqlite3;

namespace SampleCatalogue {
// `count` recipes, the same for every process: 8 steps, 2 variants of their own, 3 of 50 tag
// names and 2 of 200 pantry products each.
QList<QVariantMap> recipes(int count);

// Opens a store file the way the object store does (WAL, synchronous NORMAL); null on failure.
sqlite3 *open(const QString &path);

// Stores 40 of the 50 tags and 180 of the 200 pantry products, as an earlier import would
// have; the rest are created by the first recipe naming them.
bool seedPools(sqlite3 *db, QString *error);

// Imports the recipes in one transaction with prepared statements: each record is looked up
// (recipes, variants and pantry products by uuid, tags by name) and inserted when missing,
// then linked with its position.
bool rawImport(sqlite3 *db, const QList<QVariantMap> &recipes, QString *error);
}
