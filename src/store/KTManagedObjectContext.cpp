/*
 * Keeps the records of one context unique per row, reads them from the store and tracks unsaved
 * work until it is saved. Records known to the store sit in registered and new ones in inserted;
 * updated and deleted mark what the next save must write. Look-ups and fetches turn rows into
 * records through materialize, then reconcile them with the unsaved changes, so callers see their
 * own edits. Records report their writes through noteAttributeChange and noteLinkChange; save
 * hands everything to the persistent store and resets the tracking. mergeChanges brings in the
 * saves of other contexts.
 */
#include "KTManagedObjectContext.h"

#include "KTPersistentStore.h"
#include "KTSqlite.h"
#include "KTStoreText.h"
#include "KTStoreValues.h"
#include "platform/KTLogging.h"

#include <QCoreApplication>
#include <QDateTime>

#include <atomic>

namespace {
using KTStoreValues::isNil;
constexpr int kMainCacheKilobytes = 512;
// The first unsaved record gets row -1, the next -2. Contexts on different queues draw from this
// one counter, so it is atomic and no two unsaved records share a row.
std::atomic<qint64> nextTemporaryRow{-1};

// Wraps the name without escaping quotes inside it, so it is meant for names of the model; keys
// that callers pass in are checked against the entity before they get here.
QString quoted(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}


// One text per comparable value, so equal values of different number types meet.
QString valueKey(const QString &key, const QVariant &value)
{
    // An int 3 and a double 3.0 both become "n:3", while the text 3 becomes "s:3" and stays apart.
    // Seventeen digits are enough to tell any two different doubles apart.
    QString text;
    switch (value.typeId()) {
    case QMetaType::QString: text = QStringLiteral("s:") + value.toString(); break;
    case QMetaType::QDateTime: text = QStringLiteral("d:") + QString::number(value.toDateTime().toMSecsSinceEpoch()); break;
    default: text = QStringLiteral("n:") + QString::number(value.toDouble(), 'g', 17); break;
    }
    return key + QChar(0x1f) + text;
}

int compareValues(const QVariant &a, const QVariant &b)
{
    // Nil equals nil and comes before any value, which is how SQLite orders NULL, so a list sorted
    // again in memory agrees with the store's ORDER BY.
    if (isNil(a) || isNil(b))
        return isNil(a) == isNil(b) ? 0 : isNil(a) ? -1 : 1;
    if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString)
        return a.toString().compare(b.toString());
    if (a.typeId() == QMetaType::QDateTime && b.typeId() == QMetaType::QDateTime)
        return a.toDateTime() < b.toDateTime() ? -1 : a.toDateTime() == b.toDateTime() ? 0 : 1;
    // Whatever is not a pair of texts or a pair of dates is compared as numbers; flags count as 0
    // and 1.
    const double x = a.toDouble(), y = b.toDouble();
    return x < y ? -1 : x == y ? 0 : 1;
}

QVariant readColumn(const KTSqliteStatement &statement, int column, KTAttributeType type)
{
    if (statement.isNull(column))
        return {};
    switch (type) {
    case KTAttributeType::String: return statement.text(column);
    case KTAttributeType::Int16: return int(statement.int64(column));
    case KTAttributeType::Boolean: return statement.int64(column) != 0;
    // Dates are held as milliseconds since 1970 and come back in UTC, as coerce also leaves them,
    // so a stored date and a newly set one compare alike.
    case KTAttributeType::Date: return QDateTime::fromMSecsSinceEpoch(statement.int64(column), Qt::UTC);
    case KTAttributeType::Float: return float(statement.real(column));
    }
    return {};
}

// An entity with two kinds gives "entity IN (?,?)" and appends two bindings. Marks are bound by
// position, so this condition must stand before any other whose bindings are appended later.
QString kindsList(const KTEntityDescription &entity, QVariantList &bindings)
{
    QStringList marks;
    for (const QString &kind : entity.kinds) {
        marks.append(QStringLiteral("?"));
        bindings.append(kind);
    }
    return QStringLiteral("entity IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
}
}

KTManagedObjectContext::KTManagedObjectContext(KTPersistentStore &store, Concurrency concurrency)
    : persistentStore(store)
    , kind(concurrency)
{
    // Only a private context gets a queue; perform and performAndWait take a missing queue to mean
    // the main thread.
    if (kind == Concurrency::Private)
        queue = std::make_unique<KTSerialQueue>(QStringLiteral("store.private"));
}

KTManagedObjectContext::~KTManagedObjectContext()
{
    // The queue goes first, so no block is still using the records while their context pointers
    // are cleared below.
    queue.reset();
    // Records may outlive their context in callers' hands; they must not reach back into it.
    for (const auto *records : {&registered, &inserted}) {
        for (const auto &object : *records)
            object->context = nullptr;
    }
}

void KTManagedObjectContext::perform(KTDispatch::Block block)
{
    if (!queue) {
        KTDispatch::mainAsync(std::move(block));
        return;
    }
    // The context outlives the block: its destructor waits for its queue first.
    queue->async([this, block = std::move(block)] {
        block();
        // Ends the read transaction the block may have opened, so the context does not hold on to
        // an old snapshot between blocks.
        finishReading();
    });
}

void KTManagedObjectContext::performAndWait(const KTDispatch::Block &block)
{
    if (queue) {
        queue->sync([&] {
            block();
            finishReading();
        });
        return;
    }
    // A blocking queued call to the caller's own thread would deadlock, so on the main thread the
    // block runs directly.
    if (KTDispatch::isMainThread()) {
        block();
        return;
    }
    QMetaObject::invokeMethod(QCoreApplication::instance(), block, Qt::BlockingQueuedConnection);
}

KTSqliteDatabase *KTManagedObjectContext::reader()
{
    if (!connection) {
        // Opened on the first read. A connection that failed to open is kept, so later calls
        // return null without trying again.
        connection = std::make_unique<KTSqliteDatabase>(persistentStore.path(), false);
        // The main context's connection lives as long as the application. Its reads are full
        // scans of the catalogue, which SQLite's default 2 MB of pages does not hold either, and
        // look-ups that touch a few pages; so it keeps the inner pages of the trees, not 2 MB.
        if (kind == Concurrency::Main && connection->isOpen())
            connection->execute(QStringLiteral("PRAGMA cache_size = -%1").arg(kMainCacheKilobytes));
    }
    if (!connection->isOpen())
        return nullptr;
    // A private context reads one snapshot from its first read until its block ends or it
    // saves: one read transaction for a whole import instead of one per look-up. The main
    // context must see other contexts' saves as they are merged, so it reads afresh each time.
    if (kind == Concurrency::Private && !reading)
        reading = connection->execute(QStringLiteral("BEGIN"));
    return connection.get();
}

// The flag holds the outcome of BEGIN, so COMMIT is sent only for a transaction that was opened,
// and then the connection exists.
void KTManagedObjectContext::finishReading()
{
    if (reading)
        connection->execute(QStringLiteral("COMMIT"));
    reading = false;
}

std::shared_ptr<KTManagedObject> KTManagedObjectContext::insertNewObject(const QString &entityName)
{
    const auto *entity = KTManagedObjectModel::catalogue().entity(entityName);
    if (!entity) {
        qCCritical(lcData).noquote() << "no entity named" << entityName;
        return nullptr;
    }
    auto object = entity->make();
    object->description = entity;
    object->context = this;
    object->id = KTObjectID{entity, nextTemporaryRow--};
    // Numbers and flags start at zero and NO, as scalar attributes do.
    object->values.reserve(entity->attributes.size());
    // These values bypass setAt and mark nothing as changed; an insert writes all values anyway. A
    // fraction starts unset, and the typed get still reads it as 0.
    for (const auto &attribute : entity->attributes) {
        const bool scalar = attribute.type == KTAttributeType::Int16 || attribute.type == KTAttributeType::Boolean;
        object->values.push_back(!scalar ? QVariant() : attribute.type == KTAttributeType::Boolean ? QVariant(false) : QVariant(0));
    }
    // Filed before awakeFromInsert runs, so that attributes set there find the record among the
    // inserted ones and do not also list it as updated.
    inserted.insert(object->id, object);
    object->awakeFromInsert();
    return object;
}

void KTManagedObjectContext::deleteObject(const std::shared_ptr<KTManagedObject> &object)
{
    if (!object || object->context != this || object->deleted)
        return;
    // The did-save notification carries the values a deleted record held.
    if (object->fault)
        fulfill(*object);
    object->deleted = true;
    updated.remove(object->id);
    // The store has never seen an unsaved record, so dropping it is enough and no delete is passed
    // on.
    if (inserted.remove(object->id))
        return;
    // The record also stays in registered with its deleted flag until the save. Rows the store
    // still returns then lead to this object, which fetches and look-ups skip.
    deleted.insert(object->id, object);
}

QString KTManagedObjectContext::selectColumns(const KTEntityDescription &entity) const
{
    // The id is result column 0, the entity name column 1 and the attributes start at 2. Callers
    // of materialize and readValues pass that 2 as firstColumn.
    QStringList columns{QStringLiteral("id"), QStringLiteral("entity")};
    for (const QString &column : KTManagedObjectModel::catalogue().columns(entity.table))
        columns.append(quoted(column));
    return columns.join(QLatin1Char(','));
}

std::shared_ptr<KTManagedObject> KTManagedObjectContext::materialize(const KTEntityDescription &hierarchy, qint64 row,
                                                                     const KTSqliteStatement &statement, int firstColumn,
                                                                     bool asFault)
{
    // A row already known gives its existing object, neither refreshed nor filled if it is a
    // fault. This keeps one object per row and protects unsaved edits from being overwritten by a
    // fetch.
    const KTObjectID probe{&hierarchy, row};
    if (auto known = registered.value(probe))
        return known;
    // The row names its own entity, which can be a descendant of the one asked for and decides the
    // class made. A name the model lacks, or one from another table, gives null.
    const auto *entity = KTManagedObjectModel::catalogue().entity(statement.text(firstColumn - 1));
    if (!entity || entity->table != hierarchy.table)
        return nullptr;
    auto object = entity->make();
    object->description = entity;
    object->context = this;
    object->id = KTObjectID{entity, row};
    // Registered before awakeFromFetch, so a look-up of the same row from there finds this object
    // instead of making a second one.
    registered.insert(object->id, object);
    // A fault reads no values, so the statement may select just id and entity; awakeFromFetch
    // waits until fulfill.
    if (asFault) {
        object->fault = true;
        return object;
    }
    readValues(*object, statement, firstColumn);
    object->awakeFromFetch();
    return object;
}

void KTManagedObjectContext::fulfill(KTManagedObject &object)
{
    // Cleared first, because awakeFromFetch may read attributes and resolve would otherwise call
    // fulfill again.
    object.fault = false;
    auto *statement = lookupStatement(object.entity(), -1);
    if (statement) {
        statement->bindInt64(1, object.id.row);
        if (statement->step())
            readValues(object, *statement, 2);
        // The statement is shared by look-ups by id of this entity, so it is released before
        // awakeFromFetch, which may itself look up records.
        statement->reset();
    }
    // If the row is gone or the store cannot be read, the values are still sized, all unset, so
    // that attribute positions stay valid.
    object.values.resize(object.entity().attributes.size());
    object.awakeFromFetch();
}

void KTManagedObjectContext::readValues(KTManagedObject &object, const KTSqliteStatement &statement, int firstColumn)
{
    const auto &entity = object.entity();
    object.values.resize(entity.attributes.size());
    // Attributes follow the entity's order, columns the table's. With firstColumn 2, an attribute
    // whose table position is 3 is read from result column 5.
    for (size_t i = 0; i < entity.attributes.size(); ++i)
        object.values[i] = readColumn(statement, firstColumn + entity.columns[i], entity.attributes[i].type);
}

// Overwrites the values and drops the loaded links without recording a change, so it suits only
// records without unsaved edits. When the row is not found, the record stays as it was.
bool KTManagedObjectContext::reload(KTManagedObject &object)
{
    auto *statement = lookupStatement(object.entity(), -1);
    if (!statement)
        return false;
    statement->bindInt64(1, object.id.row);
    const bool found = statement->step();
    if (found) {
        readValues(object, *statement, 2);
        object.loadedLinks.clear();
    }
    statement->reset();
    return found;
}

std::shared_ptr<KTManagedObject> KTManagedObjectContext::record(const KTObjectID &id) const
{
    // Looks in memory only and also returns records flagged as deleted; objectWithID filters those
    // out.
    return id.isTemporary() ? inserted.value(id) : registered.value(id);
}

std::shared_ptr<KTManagedObject> KTManagedObjectContext::objectWithID(const KTObjectID &id)
{
    const auto known = record(id);
    if (known)
        return known->deleted ? nullptr : known;
    // A temporary id that is not among the inserted records cannot be in the store either, so no
    // query is made.
    if (id.isTemporary() || id.isNull())
        return nullptr;
    const auto *entity = id.entity;
    auto *statement = entity ? lookupStatement(*entity, -1) : nullptr;
    if (!statement)
        return nullptr;
    statement->bindInt64(1, id.row);
    auto object = statement->step() ? materialize(*entity, id.row, *statement, 2) : nullptr;
    statement->reset();
    return object;
}

// Matches what the store holds: unsaved inserts are not found, and a record edited here is found
// by its stored text. Texts are bound as given, without the normalizing fetchFirst does. A text
// without a match is absent from the result.
QHash<QString, std::shared_ptr<KTManagedObject>> KTManagedObjectContext::storedObjectsByText(const QString &entityName,
                                                                                           const QString &key,
                                                                                           const QStringList &texts)
{
    QHash<QString, std::shared_ptr<KTManagedObject>> found;
    const auto *entity = KTManagedObjectModel::catalogue().entity(entityName);
    auto *db = reader();
    if (!entity || !entity->attribute(key) || !db)
        return found;
    // The attribute's index holds the row too, so only the index is read; records of another
    // kind in the same table are told apart once loaded.
    auto &statement = db->cached(QStringLiteral("SELECT id FROM %2 WHERE %1 = ?").arg(quoted(key), quoted(entity->table)));
    found.reserve(texts.size());
    for (const QString &text : texts) {
        statement.bind(1, text);
        while (statement.step()) {
            auto object = objectWithID(KTObjectID{entity, statement.int64(0)});
            // The index covers the whole table, so a row can belong to another entity of the
            // hierarchy. The search goes on until a record of the right kind turns up, and that
            // one ends it.
            if (object && entity->kinds.contains(object->entity().name)) {
                found.insert(text, std::move(object));
                break;
            }
        }
        statement.reset();
    }
    return found;
}

// Runs the query against the store, then corrects the rows for this context's unsaved changes. Bad
// names and an unreadable store give an empty list, with the reason in error when the caller
// passed one.
QList<std::shared_ptr<KTManagedObject>> KTManagedObjectContext::executeFetch(const KTFetchRequest &request, QString *error)
{
    const auto fail = [&](const QString &reason) {
        if (error)
            *error = reason;
        qCWarning(lcData).noquote() << "fetch failed:" << reason;
        return QList<std::shared_ptr<KTManagedObject>>();
    };
    const auto *entity = KTManagedObjectModel::catalogue().entity(request.entityName);
    if (!entity)
        return fail(QStringLiteral("no entity named %1").arg(request.entityName));
    QVariantList bindings;
    // The kinds are bound first and the predicate's values after them, matching the order of the
    // marks in the finished SQL.
    QString where = kindsList(*entity, bindings);
    if (request.predicate) {
        const auto condition = request.predicate->toSql(*entity, bindings);
        if (!condition)
            return fail(QStringLiteral("the predicate names a key %1 does not have").arg(entity->name));
        where += QStringLiteral(" AND (") + *condition + QLatin1Char(')');
    }
    QStringList order;
    for (const auto &sort : request.sortDescriptors) {
        if (!entity->attribute(sort.key))
            return fail(QStringLiteral("cannot sort %1 by %2").arg(entity->name, sort.key));
        order.append(quoted(sort.key) + (sort.ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC")));
    }
    // The id breaks ties, so records with equal sort values, or a request without sort keys, come
    // in a fixed order.
    order.append(QStringLiteral("id ASC"));
    const bool pending = hasChanges();
    const QString columns = request.returnsFaults ? QStringLiteral("id,entity") : selectColumns(*entity);
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4")
                      .arg(columns, quoted(entity->table), where, order.join(QLatin1Char(',')));
    // With unsaved changes the limit must wait until they are applied. If two of the first ten
    // rows were deleted here, LIMIT 10 would leave eight although more rows match.
    if (request.fetchLimit > 0 && !pending)
        sql += QStringLiteral(" LIMIT ") + QString::number(request.fetchLimit);

    auto *db = reader();
    if (!db)
        return fail(QStringLiteral("the store cannot be read"));
    auto statement = db->prepare(sql);
    for (qsizetype i = 0; i < bindings.size(); ++i)
        statement.bind(int(i + 1), bindings.at(i));

    const auto matches = [&](const KTManagedObject &object) {
        return !request.predicate
            || request.predicate->evaluate([&](const QString &key) { return object._get(key); });
    };
    QList<std::shared_ptr<KTManagedObject>> results;
    QSet<KTObjectID> seen;
    while (statement.step()) {
        auto object = materialize(*entity, statement.int64(0), statement, 2, request.returnsFaults);
        // SQL judged the stored values; a record edited here is judged again by its present ones
        // and left out if it no longer matches.
        if (!object || object->deleted || (updated.contains(object->id) && !matches(*object)))
            continue;
        seen.insert(object->id);
        results.append(object);
    }
    if (!pending)
        return results;
    bool added = false;
    // Adds what the store could not return: new records, and edited ones that match only through
    // their unsaved values. The seen set keeps a record from appearing twice.
    for (const auto *candidates : {&inserted, &updated}) {
        for (const auto &object : *candidates) {
            if (seen.contains(object->id) || !entity->kinds.contains(object->entity().name) || !matches(*object))
                continue;
            results.append(object);
            added = true;
        }
    }
    if (added) {
        // Pending records were appended at the end and have to be moved into place. The stable
        // sort leaves equal records in the order they had, stored ones by id before the appended
        // ones.
        std::stable_sort(results.begin(), results.end(), [&](const auto &a, const auto &b) {
            for (const auto &sort : request.sortDescriptors) {
                const int c = compareValues(a->_get(sort.key), b->_get(sort.key));
                if (c != 0)
                    return sort.ascending ? c < 0 : c > 0;
            }
            return false;
        });
    }
    // Applies the limit that was left out of the SQL; without pending changes the function has
    // already returned.
    if (request.fetchLimit > 0 && results.size() > request.fetchLimit)
        results.resize(request.fetchLimit);
    return results;
}

// Keeps one prepared statement per entity and attribute, with -1 standing for a look-up by id. The
// caller binds, steps and must reset it, as the next look-up of the same sort gets the same
// statement.
KTSqliteStatement *KTManagedObjectContext::lookupStatement(const KTEntityDescription &entity, int attribute)
{
    const std::pair<const KTEntityDescription *, int> key{&entity, attribute};
    if (auto *known = lookups.value(key))
        return known;
    auto *db = reader();
    if (!db)
        return nullptr;
    // Filled only because kindsList needs somewhere to put its bindings. The statement outlives
    // this call, so fetchFirst binds the kinds itself each time.
    QVariantList kinds;
    const QString sql = attribute < 0 ? QStringLiteral("SELECT %1 FROM %2 WHERE id = ?").arg(selectColumns(entity), quoted(entity.table))
                                      : QStringLiteral("SELECT %1 FROM %2 WHERE %3 AND %4 = ? ORDER BY id")
                                            .arg(selectColumns(entity), quoted(entity.table), kindsList(entity, kinds),
                                                 quoted(entity.attributes[size_t(attribute)].name));
    auto *statement = &db->cached(sql);
    lookups.insert(key, statement);
    return statement;
}

std::shared_ptr<KTManagedObject> KTManagedObjectContext::pendingMatch(const KTEntityDescription &entity, int attribute,
                                                                      const QVariant &value)
{
    // The kind is checked before the value, because in an unrelated entity the same position can
    // hold a different attribute.
    const auto matches = [&](const KTManagedObject &object) {
        return object.context == this && !object.deleted && entity.kinds.contains(object.entity().name)
            && compareValues(object.valueAt(attribute), value) == 0;
    };
    const auto &description = entity.attributes[size_t(attribute)];
    if (description.indexed) {
        // Entries are not removed when a value changes again: a record set to "a" and then "b" is
        // listed under both. Testing the present value rejects it under "a", and the weak pointers
        // skip records that no longer exist.
        for (const auto &weak : pendingByValue.value(valueKey(description.name, value))) {
            const auto object = weak.lock();
            if (object && matches(*object))
                return object;
        }
        return nullptr;
    }
    // Only indexed attributes are kept by value; any other key is looked for among the changes.
    for (const auto *candidates : {&inserted, &updated}) {
        for (const auto &object : *candidates) {
            if (matches(*object))
                return object;
        }
    }
    return nullptr;
}

std::shared_ptr<KTManagedObject> KTManagedObjectContext::fetchFirst(const QString &entityName, const QString &key, const QVariant &rawValue)
{
    const auto *entity = KTManagedObjectModel::catalogue().entity(entityName);
    const int attribute = entity ? entity->attributeIndex(key) : -1;
    if (attribute < 0 || isNil(rawValue))
        return nullptr;
    // Text attributes are stored normalized, so the text looked for needs the same form to be
    // equal to them.
    const QVariant value = rawValue.typeId() == QMetaType::QString ? QVariant(KTStoreText::normalized(rawValue.toString())) : rawValue;
    // Unsaved changes come first, so a record inserted a moment ago is found before it is saved;
    // an import can then reuse it instead of inserting it twice.
    if (auto pending = pendingMatch(*entity, attribute, value))
        return pending;
    auto *statement = lookupStatement(*entity, attribute);
    if (!statement)
        return nullptr;
    // With two kinds, they take positions 1 and 2 and the value takes 3, following the marks of
    // lookupStatement. A date is bound as milliseconds, the way its column holds it.
    int position = 1;
    for (const QString &kind : entity->kinds)
        statement->bind(position++, kind);
    statement->bind(position, value.typeId() == QMetaType::QDateTime ? QVariant(value.toDateTime().toMSecsSinceEpoch()) : value);
    // Records of the entity's descendants keep its attributes at the same positions.
    std::shared_ptr<KTManagedObject> found;
    // A row can match in the store while its record was deleted or edited here. If the stored "a"
    // is now "b" in memory, a look-up of "a" passes over it and tries the next row.
    while (!found && statement->step()) {
        auto object = materialize(*entity, statement->int64(0), *statement, 2);
        if (object && !object->deleted && compareValues(object->valueAt(attribute), value) == 0)
            found = std::move(object);
    }
    statement->reset();
    return found;
}

QList<KTObjectID> KTManagedObjectContext::loadLinks(const KTObjectID &owner, const KTRelationshipDescription &relationship)
{
    const auto &model = KTManagedObjectModel::catalogue();
    const auto *destination = model.entity(relationship.destination);
    // Both directions use the one link table, named by the owning side. The owning side reads
    // targets in their set order, the inverse side reads sources by row.
    const auto *owning = relationship.owning ? &relationship : destination->relationship(relationship.inverse);
    QList<KTObjectID> ids;
    auto *db = reader();
    // An unsaved owner has no rows in the link table yet, so only unsaved links can name it.
    if (db && !owner.isTemporary()) {
        auto &statement = db->cached(relationship.owning
                                         ? QStringLiteral("SELECT target FROM %1 WHERE source = ? ORDER BY position").arg(quoted(owning->linkTable))
                                         : QStringLiteral("SELECT source FROM %1 WHERE target = ? ORDER BY source").arg(quoted(owning->linkTable)));
        statement.bindInt64(1, owner.row);
        while (statement.step())
            ids.append(KTObjectID{destination, statement.int64(0)});
        statement.reset();
    }
    // Nothing to merge on the owning side: once set, its list lives in the record's loadedLinks
    // and is not read from here.
    if (relationship.owning)
        return ids;
    // The inverse side also sees this context's unsaved links. Records of the owning entity's
    // descendants keep its relationships at the same positions.
    const int index = destination->relationshipIndex(owning->name);
    const quint64 bit = quint64(1) << index;
    for (const auto *candidates : {&inserted, &updated}) {
        for (const auto &source : *candidates) {
            if (!(source->changedLinks & bit) || !destination->kinds.contains(source->entity().name))
                continue;
            // The stored link is dropped first and added back only if the changed list still has
            // the owner. This removes links undone here and avoids listing a source twice.
            ids.removeAll(source->id);
            if (const auto *targets = source->loaded(index); targets && targets->contains(owner))
                ids.append(source->id);
        }
    }
    // Sources deleted here still have their rows until the save, so they are taken out last.
    ids.erase(std::remove_if(ids.begin(), ids.end(), [&](const KTObjectID &id) { return deleted.contains(id); }), ids.end());
    return ids;
}

void KTManagedObjectContext::noteAttributeChange(KTManagedObject &object, int attribute, const QVariant &)
{
    // The bits tell save which values of an updated record to write. A new record stays among the
    // inserted ones alone, otherwise it would be saved as an insert and as an update.
    object.changedAttributes |= quint64(1) << attribute;
    if (!inserted.contains(object.id))
        updated.insert(object.id, object.shared_from_this());
    const QVariant &value = object.values[size_t(attribute)];
    const auto &description = object.entity().attributes[size_t(attribute)];
    // Unset values are left out because fetchFirst never searches for them. The weak pointer keeps
    // this table from prolonging a record's life.
    if (description.indexed && !isNil(value))
        pendingByValue[valueKey(description.name, value)].append(object.weak_from_this());
}

// Keeps a to-one inverse down to one owner. If A holds x and y, and B is given y, the loaded list
// of A becomes x and A is marked changed, so its shortened list is saved too.
void KTManagedObjectContext::detachFromOtherOwners(const KTManagedObject &owner, const KTRelationshipDescription &relationship,
                                                   const QList<KTManagedObject *> &targets)
{
    const int index = owner.entity().relationshipIndex(relationship.name);
    for (auto *target : targets) {
        const int inverse = target->entity().relationshipIndex(relationship.inverse);
        // The target's to-one inverse, once read or set in this context, names its owner; a new
        // record never linked has none.
        std::optional<KTObjectID> previous;
        if (const auto *known = target->loaded(inverse)) {
            if (!known->isEmpty())
                previous = known->first();
        } else if (!target->id.isTemporary()) {
            const auto stored = loadLinks(target->id, target->entity().relationships[size_t(inverse)]);
            if (!stored.isEmpty())
                previous = stored.first();
        }
        if (!previous || *previous == owner.id)
            continue;
        const auto other = record(*previous);
        auto *links = other ? other->loaded(index) : nullptr;
        if (!links)
            continue;
        links->removeAll(target->id);
        other->changedLinks |= quint64(1) << index;
        noteLinkChange(*other);
    }
}

void KTManagedObjectContext::noteLinkChange(KTManagedObject &object)
{
    if (!inserted.contains(object.id))
        updated.insert(object.id, object.shared_from_this());
}

bool KTManagedObjectContext::hasChanges() const
{
    return !inserted.isEmpty() || !updated.isEmpty() || !deleted.isEmpty();
}

bool KTManagedObjectContext::save(QString *error)
{
    // Ends the snapshot before writing, even when there is nothing to save, so that reads after
    // this call can see newer data.
    finishReading();
    if (!hasChanges())
        return true;
    std::vector<KTStoreChange> changes;
    changes.reserve(size_t(inserted.size() + updated.size() + deleted.size()));
    // The change points at the record's own values instead of copying them, so the records must
    // stay alive and unchanged until the store's save returns. An insert sets every bit, an update
    // just those written.
    const auto describe = [](KTStoreChange::Kind kind, KTManagedObject &object, bool allValues) {
        KTStoreChange change{kind, object.id, object.description, &object.values, allValues ? ~quint64(0) : object.changedAttributes, {}};
        for (size_t i = 0; i < object.loadedLinks.size(); ++i) {
            // A changed bit implies a loaded list, which makes the dereference valid; setToMany
            // and detachFromOtherOwners keep to that.
            if (object.changedLinks >> i & 1)
                change.links.emplace_back(&object.description->relationships[i], *object.loadedLinks[i]);
        }
        return change;
    };
    for (const auto &object : std::as_const(inserted))
        changes.push_back(describe(KTStoreChange::Kind::Insert, *object, true));
    for (const auto &object : std::as_const(updated))
        changes.push_back(describe(KTStoreChange::Kind::Update, *object, false));
    for (const auto &object : std::as_const(deleted))
        changes.push_back(KTStoreChange{KTStoreChange::Kind::Delete, object->id, object->description, &object->values, 0, {}});

    const KTSaveResult result = persistentStore.save(std::move(changes), this);
    // On failure the tracking is left untouched, so the same changes are still pending and can be
    // saved again.
    if (!result.ok) {
        if (error)
            *error = result.error;
        qCCritical(lcData).noquote() << "save failed:" << result.error;
        return false;
    }
    for (const auto &object : std::as_const(deleted))
        registered.remove(object->id);
    registered.reserve(registered.size() + inserted.size());
    for (const auto &object : std::as_const(inserted)) {
        // The store's row replaces the temporary one before the record is filed, since registered
        // is keyed by id.
        object->id.row = result.permanentIds.value(object->id.row);
        registered.insert(object->id, object);
    }
    const auto permanent = [&](KTObjectID &id) {
        // Falls back to the row itself when the result does not list it, so an unknown temporary
        // id stays as it is.
        if (id.isTemporary())
            id.row = result.permanentIds.value(id.row, id.row);
    };
    // Runs after the inserted records have joined registered, so their bits are cleared and their
    // links translated along with the rest.
    for (const auto &object : std::as_const(registered)) {
        object->changedAttributes = 0;
        object->changedLinks = 0;
        for (size_t i = 0; i < object->loadedLinks.size(); ++i) {
            auto &links = object->loadedLinks[i];
            if (!links)
                continue;
            // Inverse lists may still name temporary or deleted records, so they are dropped and
            // read from the store again; owning lists are kept and only have their ids replaced.
            if (!object->description->relationships[i].owning) {
                links.reset();
                continue;
            }
            for (auto &id : *links)
                permanent(id);
        }
    }
    inserted.clear();
    updated.clear();
    deleted.clear();
    pendingByValue.clear();
    return true;
}

void KTManagedObjectContext::mergeChanges(const QList<KTObjectID> &changed, const QList<KTObjectID> &removed)
{
    for (const auto &id : removed) {
        // The record leaves the context's tables, and callers still holding it see it flagged as
        // deleted. Its unsaved edits are dropped, as there is no row left to update.
        if (const auto object = registered.take(id)) {
            object->deleted = true;
            updated.remove(id);
        }
    }
    for (const auto &id : changed) {
        const auto object = registered.value(id);
        // A fault reads the store as it is when first asked.
        if (!object || object->fault)
            continue;
        // Deferred values are worked out from what was read before the other save.
        object->resolveAll();
        // A record with unsaved edits keeps all its present values, including attributes it did
        // not change, so the other context's save does not overwrite work in progress.
        if (!updated.contains(id))
            reload(*object);
    }
    // Inverse sides may have gained or lost links anywhere: read them afresh when next asked.
    // Only this context can link a record it has not saved yet, so those keep theirs.
    for (const auto &object : std::as_const(registered)) {
        // A record whose links were changed here keeps its lists, because save needs the list
        // behind each changed bit.
        if (!object->changedLinks && !object->id.isTemporary())
            object->loadedLinks.clear();
    }
}
