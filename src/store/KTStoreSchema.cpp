/*
 * Brings a store file's tables up to the current model. migrate() compares the version number in
 * the file with the model's and, when the file is older, does the table work and records the new
 * number in one transaction. The work only adds what is missing and drops, renames or converts
 * nothing, so each older version takes the same path.
 */
#include "KTEntityDescription.h"
#include "KTPersistentStore.h"
#include "KTSqlite.h"

#include <QSet>

namespace {
QString quoted(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

QSet<QString> existingColumns(KTSqliteDatabase &db, const QString &table)
{
    QSet<QString> columns;
    auto info = db.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)"));
    info.bind(1, table);
    while (info.step())
        columns.insert(info.text(0));
    return columns;
}

// Every attribute stored in a hierarchy's table, from all of its entities.
QHash<QString, QList<KTAttributeDescription>> columnsByTable(const KTManagedObjectModel &model)
{
    QHash<QString, QList<KTAttributeDescription>> tables;
    for (const QString &name : model.entityNames()) {
        const auto *entity = model.entity(name);
        // Creates the table's entry even for an entity without attributes. Where entities sharing
        // a table list the same attribute name, the first one seen decides its type and index.
        auto &columns = tables[entity->table];
        for (const auto &attribute : entity->attributes) {
            const bool known = std::any_of(columns.begin(), columns.end(),
                                           [&](const auto &c) { return c.name == attribute.name; });
            if (!known)
                columns.append(attribute);
        }
    }
    return tables;
}

bool bringTablesUpToDate(KTSqliteDatabase &db, const KTManagedObjectModel &model)
{
    const auto tables = columnsByTable(model);
    for (auto it = tables.begin(); it != tables.end(); ++it) {
        const QString table = quoted(it.key());
        if (!db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (id INTEGER PRIMARY KEY, entity TEXT NOT NULL)").arg(table)))
            return false;
        const QSet<QString> present = existingColumns(db, it.key());
        for (const auto &attribute : it.value()) {
            // ALTER TABLE has no IF NOT EXISTS for columns, hence the check; rows already there
            // read NULL in a new column.
            if (!present.contains(attribute.name)
                && !db.execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                                   .arg(table, quoted(attribute.name), KTStoreSchema::columnType(int(attribute.type)))))
                return false;
            // This stands outside the column check, so that an attribute indexed only in a later
            // model gets its index on an existing column.
            if (attribute.indexed
                && !db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                                   .arg(quoted(it.key() + QLatin1Char('_') + attribute.name), table, quoted(attribute.name))))
                return false;
        }
    }
    for (const QString &name : model.entityNames()) {
        for (const auto &relationship : model.entity(name)->relationships) {
            if (!relationship.owning)
                continue;
            const QString link = quoted(relationship.linkTable);
            // The (source, position) index gives one source's targets in order without a sort; the
            // target index finds links from the other end.
            const bool ok = db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (source INTEGER NOT NULL, target INTEGER NOT NULL, "
                                                      "position INTEGER NOT NULL)").arg(link))
                && db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (source, position)")
                                  .arg(quoted(relationship.linkTable + QStringLiteral("_source")), link))
                && db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (target)")
                                  .arg(quoted(relationship.linkTable + QStringLiteral("_target")), link));
            if (!ok)
                return false;
        }
    }
    return true;
}
}

QString KTStoreSchema::columnType(int attributeType)
{
    switch (KTAttributeType(attributeType)) {
    case KTAttributeType::String: return QStringLiteral("TEXT");
    case KTAttributeType::Float: return QStringLiteral("REAL");
    case KTAttributeType::Int16:
    case KTAttributeType::Boolean:
    case KTAttributeType::Date: break;
    }
    // Booleans are kept as 0 or 1 and dates as milliseconds since the epoch, as
    // KTSqliteStatement::bind() writes them.
    return QStringLiteral("INTEGER");
}

bool KTStoreSchema::migrate(KTSqliteDatabase &db, QString *error)
{
    const auto fail = [&](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    // With a model at version 3, a new file (0) or one at 2 is migrated, one at 3 returns at once,
    // and one at 4 is refused before anything is written.
    const int stored = db.userVersion();
    if (stored < 0)
        return fail(QStringLiteral("the store file cannot be read: %1").arg(db.error()));
    if (stored > KTManagedObjectModel::version)
        return fail(QStringLiteral("the store was written by a newer version (schema %1, this build knows %2)")
                        .arg(stored).arg(KTManagedObjectModel::version));
    // A change to the model does not reach existing files unless its version is raised too.
    if (stored == KTManagedObjectModel::version)
        return true;
    // One transaction: a migration interrupted half-way leaves the old schema intact.
    if (!db.execute(QStringLiteral("BEGIN IMMEDIATE")))
        return fail(db.error());
    if (!bringTablesUpToDate(db, KTManagedObjectModel::catalogue())
        || !db.execute(QStringLiteral("PRAGMA user_version = %1").arg(KTManagedObjectModel::version))
        || !db.execute(QStringLiteral("COMMIT"))) {
        // The message is copied first, since a failing ROLLBACK would overwrite it.
        const QString reason = db.error();
        db.execute(QStringLiteral("ROLLBACK"));
        return fail(QStringLiteral("the store could not be migrated: %1").arg(reason));
    }
    return true;
}
