/*
 * Opens a record store kept in an SQLite file and writes batches of changes to it, each batch in
 * one transaction. A save runs on the store's serial queue while the caller waits: the batch is
 * written, temporary rows are replaced by the permanent ones SQLite assigned, then the save
 * listener and the notification centre are told. A failed write is rolled back and announced to
 * nobody. Inserts run before all other changes, because links can be written only once the new
 * records have rows.
 */
#include "KTPersistentStore.h"

#include "KTEntityDescription.h"
#include "KTSqlite.h"
#include "platform/KTDispatch.h"
#include "platform/KTNotificationCenter.h"

#include <QDir>
#include <QFileInfo>


const QString KTPersistentStore::didSaveNotification = QStringLiteral("NSManagedObjectContextDidSaveNotification");

namespace {
// Quotes an SQL identifier, so that a name that is also a keyword still works. A double quote
// inside the name is not doubled, so model names must not contain one.
QString quoted(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

QList<KTObjectID> ids(const std::vector<KTStoreChange> &changes, KTStoreChange::Kind kind)
{
    QList<KTObjectID> ids;
    for (const auto &change : changes) {
        if (change.kind == kind)
            ids.append(change.id);
    }
    return ids;
}

QVariantList idList(const QList<KTObjectID> &ids)
{
    QVariantList list;
    for (const KTObjectID &id : ids)
        list.append(QVariant::fromValue(id));
    return list;
}

// What each deleted record held, in the order of "deleted": observers cannot read it any more.
QVariantList deletedValues(const std::vector<KTStoreChange> &changes)
{
    QVariantList list;
    for (const auto &change : changes) {
        // The same filter and walk as in ids(), so entry n here describes entry n of "deleted". A
        // delete must therefore carry its values too: the pointer is followed below without a null
        // check.
        if (change.kind != KTStoreChange::Kind::Delete)
            continue;
        QVariantMap values;
        const auto &attributes = change.entity->attributes;
        for (size_t i = 0; i < attributes.size() && i < change.values->size(); ++i)
            values.insert(attributes[i].name, (*change.values)[i]);
        list.append(values);
    }
    return list;
}
}

std::unique_ptr<KTPersistentStore> KTPersistentStore::open(const QString &path, QString *error)
{
    // SQLite creates a missing file but not missing folders, so these have to exist before the
    // open.
    QDir().mkpath(QFileInfo(path).absolutePath());
    auto writer = std::make_unique<KTSqliteDatabase>(path, true);
    if (!writer->isOpen()) {
        if (error)
            *error = QStringLiteral("cannot open the store %1: %2").arg(path, writer->error());
        return nullptr;
    }
    // Migration runs before a store object exists, so no save can meet an outdated schema.
    if (!KTStoreSchema::migrate(*writer, error))
        return nullptr;
    return std::unique_ptr<KTPersistentStore>(new KTPersistentStore(path, std::move(writer)));
}

KTPersistentStore::KTPersistentStore(QString path, std::unique_ptr<KTSqliteDatabase> db)
    : filePath(std::move(path))
    , writer(std::move(db))
    , queue(std::make_unique<KTSerialQueue>(QStringLiteral("store.root")))
{
}

KTPersistentStore::~KTPersistentStore()
{
    // Blocks on the queue use the writer and the listener, so the queue is destroyed while both
    // members still exist, whatever order they are declared in.
    queue.reset();
}

// Takes the batch by value because its ids are rewritten after the write. The listener and the
// post are called inside the queue block, so the next save cannot start writing until both calls
// return.
KTSaveResult KTPersistentStore::save(std::vector<KTStoreChange> changes, const void *origin)
{
    KTSaveResult result;
    queue->sync([&] {
        result = write(changes);
        if (!result.ok)
            return;
        // Must come before the id lists are built, or observers would get temporary ids. A record
        // inserted as row -3 and stored as row 42 is announced as 42. Link targets inside the
        // changes keep their temporary rows.
        for (auto &change : changes) {
            if (change.id.isTemporary())
                change.id.row = result.permanentIds.value(change.id.row);
        }
        const auto updated = ids(changes, KTStoreChange::Kind::Update);
        const auto deleted = ids(changes, KTStoreChange::Kind::Delete);
        if (saveListener)
            saveListener(updated, deleted, origin);
        // The origin goes out as a plain number, which an observer can compare with an address it
        // knows.
        KTNotificationCenter::defaultCenter().post(
            didSaveNotification, this,
            {{QStringLiteral("inserted"), idList(ids(changes, KTStoreChange::Kind::Insert))},
             {QStringLiteral("updated"), idList(updated)},
             {QStringLiteral("deleted"), idList(deleted)},
             {QStringLiteral("deletedValues"), deletedValues(changes)},
             {QStringLiteral("origin"), QVariant::fromValue(quintptr(origin))}});
    });
    return result;
}

// Makes two passes over the batch, inserts first, then deletes, updates and links in batch order.
// After a failure permanentIds may still name rows that were rolled back, so callers must check ok
// first.
KTSaveResult KTPersistentStore::write(std::vector<KTStoreChange> &changes)
{
    KTSaveResult result;
    KTSqliteDatabase &db = *writer;
    const auto fail = [&](const QString &what) {
        // The error text is read before the rollback, since running another statement can replace
        // it.
        result.ok = false;
        result.error = what + QStringLiteral(": ") + db.error();
        db.execute(QStringLiteral("ROLLBACK"));
        return result;
    };
    // IMMEDIATE takes SQLite's write lock at once, so a clash with another writer shows here and
    // not halfway through the batch.
    if (!db.execute(QStringLiteral("BEGIN IMMEDIATE")))
        return fail(QStringLiteral("cannot start the save"));
    // A large import repeats the same few statements thousands of times: each is prepared once
    // on the writer and kept; the busiest are found again by what they are for, not by their text.
    // Inserts first, so that links written below can name the new rows.
    QHash<const KTEntityDescription *, KTSqliteStatement *> inserts;
    for (auto &change : changes) {
        if (change.kind != KTStoreChange::Kind::Insert)
            continue;
        const auto *entity = change.entity;
        auto statement = inserts.value(entity);
        if (!statement) {
            QStringList columns{QStringLiteral("entity")};
            QStringList marks{QStringLiteral("?")};
            for (const auto &attribute : entity->attributes) {
                columns.append(quoted(attribute.name));
                marks.append(QStringLiteral("?"));
            }
            statement = &db.cached(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                          .arg(quoted(entity->table), columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
            inserts.insert(entity, statement);
        }
        statement->bind(1, entity->name);
        // Parameters count from 1 and the first is the entity name, so values[0] goes to parameter
        // 2. The values must follow the order of the entity's attributes, as the column list does.
        for (size_t i = 0; i < change.values->size(); ++i)
            statement->bind(int(i) + 2, (*change.values)[i]);
        if (!statement->exec())
            return fail(QStringLiteral("cannot insert a %1").arg(entity->name));
        // Has to be read before the next insert replaces it.
        result.permanentIds.insert(change.id.row, db.lastInsertRowId());
    }
    // Gives the real row for either kind of id. A temporary one must belong to a record inserted
    // in this same batch; otherwise the look-up yields 0, the null row.
    const auto stored = [&](const KTObjectID &id) { return id.isTemporary() ? result.permanentIds.value(id.row) : id.row; };
    struct LinkStatements {
        KTSqliteStatement *unlink, *release, *link; // release only when the inverse is to-one
    };
    QHash<const KTRelationshipDescription *, LinkStatements> links;
    // The returned reference points into the hash, and a later call may insert and move the
    // entries, so use it only until the next call.
    const auto linkStatementsFor = [&](const KTRelationshipDescription &relationship) -> const LinkStatements & {
        auto found = links.find(&relationship);
        if (found != links.end())
            return *found;
        const QString table = quoted(relationship.linkTable);
        const auto *inverse = KTManagedObjectModel::catalogue().entity(relationship.destination)->relationship(relationship.inverse);
        return *links.insert(&relationship,
                             {&db.cached(QStringLiteral("DELETE FROM %1 WHERE source = ?").arg(table)),
                              inverse->kind == KTRelationshipKind::ToOne ? &db.cached(QStringLiteral("DELETE FROM %1 WHERE target = ?").arg(table)) : nullptr,
                              &db.cached(QStringLiteral("INSERT INTO %1 (source, target, position) VALUES (?, ?, ?)").arg(table))});
    };

    for (auto &change : changes) {
        const auto *entity = change.entity;
        const qint64 row = stored(change.id);
        if (change.kind == KTStoreChange::Kind::Delete) {
            auto &remove = db.cached(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(quoted(entity->table)));
            remove.bindInt64(1, row);
            if (!remove.exec())
                return fail(QStringLiteral("cannot delete a %1").arg(entity->name));
            // Links on either side of the deleted record go with it.
            for (const auto &relationship : entity->relationships) {
                // Only the owning side names the link table, where the owner is the source.
                // Deleting row 5 removes links with source 5 for an owning relationship, and with
                // target 5 in the inverse's table otherwise.
                const auto *owner = relationship.owning ? &relationship
                                                        : KTManagedObjectModel::catalogue().entity(relationship.destination)->relationship(relationship.inverse);
                auto &unlink = db.cached(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                                             .arg(quoted(owner->linkTable), relationship.owning ? QStringLiteral("source") : QStringLiteral("target")));
                unlink.bindInt64(1, row);
                if (!unlink.exec())
                    return fail(QStringLiteral("cannot unlink a %1").arg(entity->name));
            }
            continue;
        }
        // Bit i of changed stands for attribute i. Zero means that only links changed, and an
        // UPDATE with an empty SET list would not be valid SQL.
        if (change.kind == KTStoreChange::Kind::Update && change.changed) {
            QStringList assignments;
            for (size_t i = 0; i < change.values->size(); ++i) {
                if (change.changed >> i & 1)
                    assignments.append(quoted(entity->attributes[i].name) + QStringLiteral(" = ?"));
            }
            auto &update = db.cached(QStringLiteral("UPDATE %1 SET %2 WHERE id = ?").arg(quoted(entity->table), assignments.join(QLatin1Char(','))));
            // Counts only the attributes written, in the order of the SET list. With changed = 5
            // (binary 101), attributes 0 and 2 take parameters 1 and 2, and the row takes 3.
            int position = 1;
            for (size_t i = 0; i < change.values->size(); ++i) {
                if (change.changed >> i & 1)
                    update.bind(position++, (*change.values)[i]);
            }
            update.bindInt64(position, row);
            if (!update.exec())
                return fail(QStringLiteral("cannot update a %1").arg(entity->name));
        }
        // Each entry holds the full target list of a relationship, which replaces the stored one.
        // This record is written as the source, so the relationship must be the owning side.
        for (const auto &[relationship, targets] : change.links) {
            const auto &statements = linkStatementsFor(*relationship);
            // A record inserted by this save has no stored links yet, on either side.
            if (change.kind != KTStoreChange::Kind::Insert) {
                statements.unlink->bindInt64(1, row);
                if (!statements.unlink->exec())
                    return fail(QStringLiteral("cannot relink a %1").arg(entity->name));
            }
            // A target whose inverse is to-one has one owner: linking it here unlinks it elsewhere.
            for (const auto &target : targets) {
                if (!statements.release || target.isTemporary())
                    continue;
                // This also drops a link written earlier in the batch: if owners 3 and 4 both list
                // stored target 9, the later change keeps it.
                statements.release->bindInt64(1, target.row);
                if (!statements.release->exec())
                    return fail(QStringLiteral("cannot move a link of a %1").arg(entity->name));
            }
            // The index is stored as the position, which preserves the order of the list.
            for (qsizetype position = 0; position < targets.size(); ++position) {
                statements.link->bindInt64(1, row);
                statements.link->bindInt64(2, stored(targets.at(position)));
                statements.link->bindInt64(3, position);
                if (!statements.link->exec())
                    return fail(QStringLiteral("cannot link a %1").arg(entity->name));
            }
        }
    }
    // A COMMIT that fails can leave the transaction open, so it too goes through the rollback.
    if (!db.execute(QStringLiteral("COMMIT")))
        return fail(QStringLiteral("cannot commit the save"));
    result.ok = true;
    return result;
}
