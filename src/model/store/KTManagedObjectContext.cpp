/*
 * Keeps an in-memory working set of records over the SQLite store, with one object per table and
 * row, and merges unsaved edits into what it reads. Reads go through a connection opened on first
 * use, and rows become objects in materialize, which returns the registered object when there is
 * one. Edits gather in the inserted, updated and deleted maps until save hands them over as one
 * batch and swaps temporary ids for permanent ones. The maps have no lock, so work on a context
 * belongs in perform or performAndWait, which run it on the private queue or the main thread.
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
// Shared by all contexts and counted down atomically, so two contexts cannot hand out the same
// temporary row: the first new record gets -1, the next -2.
std::atomic<qint64> nextTemporaryRow{-1};

// SQL identifiers cannot be bound as parameters, so they go into the statement text. Sort and
// lookup keys are checked against the entity's attributes before they get here.
QString quoted(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}


// One text per comparable value, so equal values of different number types meet.
QString valueKey(const QString &key, const QVariant &value)
{
    // The prefix keeps types apart: the string "3" gives "s:3", while an int 3 and a double 3.0
    // both give "n:3". Seventeen significant digits are enough to tell any two doubles apart.
    QString text;
    switch (value.typeId()) {
    case QMetaType::QString: text = QStringLiteral("s:") + value.toString(); break;
    case QMetaType::QDateTime: text = QStringLiteral("d:") + QString::number(value.toDateTime().toMSecsSinceEpoch()); break;
    default: text = QStringLiteral("n:") + QString::number(value.toDouble(), 'g', 17); break;
    }
    // The control character marks where the key ends and the value begins.
    return key + QChar(0x1f) + text;
}

// Orders values as the fetches need it in memory. An empty value sorts before a present one, as
// SQLite places NULL first in ascending order, and two empty values are equal.
int compareValues(const QVariant &a, const QVariant &b)
{
    if (isNil(a) || isNil(b))
        return isNil(a) == isNil(b) ? 0 : isNil(a) ? -1 : 1;
    if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString)
        return a.toString().compare(b.toString());
    if (a.typeId() == QMetaType::QDateTime && b.typeId() == QMetaType::QDateTime)
        return a.toDateTime() < b.toDateTime() ? -1 : a.toDateTime() == b.toDateTime() ? 0 : 1;
    // Remaining types meet as doubles, so a flag and an integer compare by number: true equals 1.
    const double x = a.toDouble(), y = b.toDouble();
    return x < y ? -1 : x == y ? 0 : 1;
}

// NULL becomes an invalid QVariant whatever the type, which keeps "no value" distinct from a
// stored 0 or false.
QVariant readColumn(const KTSqliteStatement &statement, int column, KTAttributeType type)
{
    if (statement.isNull(column))
        return {};
    switch (type) {
    case KTAttributeType::String: return statement.text(column);
    case KTAttributeType::Int16: return int(statement.int64(column));
    case KTAttributeType::Boolean: return statement.int64(column) != 0;
    // Dates are stored as milliseconds since the epoch, the form fetchFirst also binds: 1500 reads
    // back as one and a half seconds past the epoch, in UTC.
    case KTAttributeType::Date: return QDateTime::fromMSecsSinceEpoch(statement.int64(column), Qt::UTC);
    case KTAttributeType::Float: return float(statement.real(column));
    }
    return {};
}

// Limits a query to the entity's kinds, since one table can hold several entities. Two kinds give
// "entity IN (?,?)" and two bindings. The values are appended in the order of their marks, so call
// this before adding bindings for later parts of the WHERE clause.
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
    // A null queue is what tells perform and performAndWait to use the main thread instead.
    if (kind == Concurrency::Private)
        queue = std::make_unique<KTSerialQueue>(QStringLiteral("store.private"));
}

KTManagedObjectContext::~KTManagedObjectContext()
{
    // Dropped first, or the queue would live on until the members are destroyed, after the loop
    // below has already detached the records.
    queue.reset();
    // Records may outlive their context in callers' hands; they must not reach back into it.
    for (const auto &object : std::as_const(registered))
        object->context = nullptr;
}

void KTManagedObjectContext::perform(KTDispatch::Block block)
{
    if (queue)
        queue->async(std::move(block));
    else
        KTDispatch::mainAsync(std::move(block));
}

void KTManagedObjectContext::performAndWait(const KTDispatch::Block &block)
{
    if (queue) {
        queue->sync(block);
        return;
    }
    // Qt deadlocks when a blocking queued call targets the calling thread, so on the main thread
    // the block runs directly.
    if (KTDispatch::isMainThread()) {
        block();
        return;
    }
    // The application object stands for the main thread. The caller sleeps until the main event
    // loop has run the block, so that loop must be running.
    QMetaObject::invokeMethod(QCoreApplication::instance(), block, Qt::BlockingQueuedConnection);
}

KTSqliteDatabase *KTManagedObjectContext::reader()
{
    // One attempt only: a connection that failed to open is kept, and later calls get null from it
    // without opening another.
    if (!connection)
        connection = std::make_unique<KTSqliteDatabase>(persistentStore.path(), false);
    return connection->isOpen() ? connection.get() : nullptr;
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
    // The temporary id serves as the key in the maps until save replaces it.
    object->id = KTObjectID{entity->name, entity->table, nextTemporaryRow--};
    // Numbers and flags start at zero and NO, as scalar attributes do.
    object->values.reserve(entity->attributes.size());
    // Values are pushed in attribute order, so values[i] belongs to entity->attributes[i].
    // Reading, change tracking and saving all index by that rule.
    for (const auto &attribute : entity->attributes) {
        // Float is not counted as scalar here: it starts empty, like strings and dates.
        const bool scalar = attribute.type == KTAttributeType::Int16 || attribute.type == KTAttributeType::Boolean;
        object->values.push_back(!scalar ? QVariant() : attribute.type == KTAttributeType::Boolean ? QVariant(false) : QVariant(0));
    }
    registered.insert(object->id, object);
    inserted.insert(object->id, object);
    // Runs last, so that edits made by the hook find the object in the inserted map and do not
    // list it as updated too.
    object->awakeFromInsert();
    return object;
}

void KTManagedObjectContext::deleteObject(const std::shared_ptr<KTManagedObject> &object)
{
    // Null, a record of another context and a second delete are ignored.
    if (!object || object->context != this || object->deleted)
        return;
    object->deleted = true;
    // A record leaves the updated map here, or save would describe both an update and a delete for
    // the same row.
    updated.remove(object->id);
    // A record that was never saved has no row to delete, so it just leaves the maps. A saved one
    // stays registered with its deleted flag set until save, which lets lookups and fetches hide
    // the row still in the store.
    if (inserted.remove(object->id)) {
        registered.remove(object->id);
        return;
    }
    deleted.insert(object->id, object);
}

// Fixes the layout that readers rely on: id in column 0, entity in column 1, and the table's
// attribute columns from 2 on, in catalogue order.
QString KTManagedObjectContext::selectColumns(const KTEntityDescription &entity) const
{
    QStringList columns{QStringLiteral("id"), QStringLiteral("entity")};
    for (const QString &column : KTManagedObjectModel::catalogue().columns(entity.table))
        columns.append(quoted(column));
    return columns.join(QLatin1Char(','));
}

// Turns the statement's current row into an object. A registered object is returned as it is,
// without copying the row into it, so unsaved edits survive a fetch. The result is null when the
// row's entity is unknown or belongs to another table, and callers have to skip it.
std::shared_ptr<KTManagedObject> KTManagedObjectContext::materialize(const KTEntityDescription &hierarchy, qint64 row,
                                                                     const KTSqliteStatement &statement, int firstColumn)
{
    // Ids compare and hash by table and row only, so the probe works without an entity name.
    const KTObjectID probe{QString(), hierarchy.table, row};
    if (auto known = registered.value(probe))
        return known;
    const auto &model = KTManagedObjectModel::catalogue();
    // The entity column sits just before the first attribute column: with firstColumn 2 it is
    // column 1.
    const auto *entity = model.entity(statement.text(firstColumn - 1));
    if (!entity || entity->table != hierarchy.table)
        return nullptr;
    auto object = entity->make();
    object->description = entity;
    object->context = this;
    object->id = KTObjectID{entity->name, entity->table, row};
    const QStringList columns = model.columns(entity->table);
    object->values.reserve(entity->attributes.size());
    // The select lists the columns of the whole table, while an entity may have only some of them,
    // so each position is looked up by name. An attribute at index 3 of the table's columns is
    // read from column 5.
    for (const auto &attribute : entity->attributes)
        object->values.push_back(readColumn(statement, firstColumn + int(columns.indexOf(attribute.name)), attribute.type));
    registered.insert(object->id, object);
    object->awakeFromFetch();
    return object;
}

// Overwrites the values with the stored row, unsaved edits included, so callers must leave out
// edited records. When the store cannot be read or the row is gone, it returns false and leaves
// the object untouched.
bool KTManagedObjectContext::reload(KTManagedObject &object)
{
    auto *db = reader();
    if (!db)
        return false;
    auto statement = db->prepare(QStringLiteral("SELECT %1 FROM %2 WHERE id = ?").arg(selectColumns(object.entity()), quoted(object.entity().table)));
    statement.bindInt64(1, object.id.row);
    if (!statement.step())
        return false;
    const QStringList columns = KTManagedObjectModel::catalogue().columns(object.entity().table);
    for (size_t i = 0; i < object.entity().attributes.size(); ++i) {
        const auto &attribute = object.entity().attributes[i];
        object.values[i] = readColumn(statement, 2 + int(columns.indexOf(attribute.name)), attribute.type);
    }
    // Link lists may be as stale as the values were, so they are dropped too.
    object.loadedLinks.clear();
    return true;
}

std::shared_ptr<KTManagedObject> KTManagedObjectContext::objectWithID(const KTObjectID &id)
{
    const auto known = registered.value(id);
    // A record deleted here but not saved yet still has its row, so the answer must come from the
    // flag and not from the store.
    if (known)
        return known->deleted ? nullptr : known;
    // A temporary row exists only in memory, and row 0 means no record, so neither is worth a
    // query.
    if (id.isTemporary() || id.isNull())
        return nullptr;
    const auto *entity = KTManagedObjectModel::catalogue().entity(id.entity);
    auto *db = reader();
    if (!entity || !db)
        return nullptr;
    auto statement = db->prepare(QStringLiteral("SELECT %1 FROM %2 WHERE id = ?").arg(selectColumns(*entity), quoted(entity->table)));
    statement.bindInt64(1, id.row);
    return statement.step() ? materialize(*entity, id.row, statement, 2) : nullptr;
}

// Fetches in two stages: SQL selects from the stored rows, then the context's unsaved edits drop,
// add and reorder results. Any failure gives an empty list, and only the error text distinguishes
// that from a fetch without matches.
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
    // The kinds come first in the WHERE clause, so their bindings must come before those of the
    // predicate.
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
    // Rows that tie on every sort key get a fixed order by id.
    order.append(QStringLiteral("id ASC"));
    // With edits pending, LIMIT cannot be left to SQL. With a limit of 10 and one of the first ten
    // rows deleted in memory, SQL would return ten rows and only nine would remain, though an
    // eleventh might match.
    const bool pending = hasChanges();
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4")
                      .arg(selectColumns(*entity), quoted(entity->table), where, order.join(QLatin1Char(',')));
    if (request.fetchLimit > 0 && !pending)
        sql += QStringLiteral(" LIMIT ") + QString::number(request.fetchLimit);

    auto *db = reader();
    if (!db)
        return fail(QStringLiteral("the store cannot be read"));
    auto statement = db->prepare(sql);
    // SQLite numbers its parameters from 1, while the list counts from 0.
    for (qsizetype i = 0; i < bindings.size(); ++i)
        statement.bind(int(i + 1), bindings.at(i));

    const auto matches = [&](const KTManagedObject &object) {
        return !request.predicate
            || request.predicate->evaluate([&](const QString &key) { return object._get(key); });
    };
    QList<std::shared_ptr<KTManagedObject>> results;
    QSet<KTObjectID> seen;
    while (statement.step()) {
        auto object = materialize(*entity, statement.int64(0), statement, 2);
        // SQL judged the stored values. A record edited here is tested again on its current values
        // and dropped when they no longer match.
        if (!object || object->deleted || (updated.contains(object->id) && !matches(*object)))
            continue;
        seen.insert(object->id);
        results.append(object);
    }
    if (!pending)
        return results;
    bool added = false;
    // New records have no row, and an edited one may match only by its new values, so SQL missed
    // both. The seen set stops an edited record from being listed twice.
    for (const auto *candidates : {&inserted, &updated}) {
        for (const auto &object : *candidates) {
            if (seen.contains(object->id) || !entity->kinds.contains(object->entity().name) || !matches(*object))
                continue;
            results.append(object);
            added = true;
        }
    }
    if (added) {
        // The sort repeats the request's order on current values. Being stable, it leaves ties as
        // they were built, with store results ahead of the records appended from memory.
        std::stable_sort(results.begin(), results.end(), [&](const auto &a, const auto &b) {
            for (const auto &sort : request.sortDescriptors) {
                const int c = compareValues(a->_get(sort.key), b->_get(sort.key));
                if (c != 0)
                    return sort.ascending ? c < 0 : c > 0;
            }
            return false;
        });
    }
    // The limit that was withheld from the SQL is applied here, after merging.
    if (request.fetchLimit > 0 && results.size() > request.fetchLimit)
        results.resize(request.fetchLimit);
    return results;
}

// Finds one record by an attribute's value, looking at unsaved edits before the store. An empty
// value, an unknown entity or an unknown key gives null.
std::shared_ptr<KTManagedObject> KTManagedObjectContext::fetchFirst(const QString &entityName, const QString &key, const QVariant &rawValue)
{
    const auto *entity = KTManagedObjectModel::catalogue().entity(entityName);
    if (!entity || isNil(rawValue) || !entity->attribute(key))
        return nullptr;
    // Stored text has passed through the same normalization, so a lone surrogate in the argument
    // would otherwise never match.
    const QVariant value = rawValue.typeId() == QMetaType::QString ? QVariant(KTStoreText::normalized(rawValue.toString())) : rawValue;
    // Index entries are not removed when a value changes again. A name set to "red" and then to
    // "blue" is still listed under "red", so each candidate is checked against its current value.
    const auto stillMatches = [&](const KTManagedObject &object) {
        return !object.deleted && entity->kinds.contains(object.entity().name)
            && compareValues(object._get(key), value) == 0;
    };
    for (const auto &weak : pendingByValue.value(valueKey(key, value))) {
        const auto object = weak.lock();
        if (object && object->context == this && stillMatches(*object))
            return object;
    }
    auto *db = reader();
    if (!db)
        return nullptr;
    QVariantList bindings;
    const QString where = kindsList(*entity, bindings);
    auto statement = db->prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 AND %4 = ? ORDER BY id")
                                     .arg(selectColumns(*entity), quoted(entity->table), where, quoted(key)));
    // Only the bound copy becomes milliseconds; value stays a date, because stillMatches compares
    // it with the date held in memory.
    bindings.append(value.typeId() == QMetaType::QDateTime ? QVariant(value.toDateTime().toMSecsSinceEpoch()) : value);
    for (qsizetype i = 0; i < bindings.size(); ++i)
        statement.bind(int(i + 1), bindings.at(i));
    // No LIMIT 1 in the query: the first row may belong to a record that was deleted or edited
    // here, and then the next one has to be tried.
    while (statement.step()) {
        auto object = materialize(*entity, statement.int64(0), statement, 2);
        if (object && stillMatches(*object))
            return object;
    }
    return nullptr;
}

// Lists the records linked to an owner. The link table belongs to the owning side, with that side
// in source and the other in target, so the inverse side reads the same table backwards.
QList<KTObjectID> KTManagedObjectContext::loadLinks(const KTObjectID &owner, const KTRelationshipDescription &relationship)
{
    const auto &model = KTManagedObjectModel::catalogue();
    const auto *destination = model.entity(relationship.destination);
    const auto *owning = relationship.owning ? &relationship : destination->relationship(relationship.inverse);
    QList<KTObjectID> ids;
    auto *db = reader();
    // A temporary owner has no link rows yet; its inverse links can come only from the unsaved
    // records below.
    if (db && !owner.isTemporary()) {
        auto statement = db->prepare(relationship.owning
                                         ? QStringLiteral("SELECT target FROM %1 WHERE source = ? ORDER BY position").arg(quoted(owning->linkTable))
                                         : QStringLiteral("SELECT source FROM %1 WHERE target = ? ORDER BY source").arg(quoted(owning->linkTable)));
        statement.bindInt64(1, owner.row);
        // Link rows do not name the entity, so the destination's name is filled in. Lookups still
        // work for its other kinds, because ids compare by table and row.
        while (statement.step())
            ids.append(KTObjectID{destination->name, destination->table, statement.int64(0)});
    }
    if (relationship.owning)
        return ids;
    // The inverse side also sees this context's unsaved links.
    for (const auto *candidates : {&inserted, &updated}) {
        for (const auto &source : *candidates) {
            if (!source->changedLinks.contains(owning->name) || !destination->kinds.contains(source->entity().name))
                continue;
            // Memory overrides the store for a source with changed links: its id is removed first
            // and added back only if its current list has the owner. It therefore appears once at
            // most, at the end.
            ids.removeAll(source->id);
            if (source->loadedLinks.value(owning->name).contains(owner))
                ids.append(source->id);
        }
    }
    ids.erase(std::remove_if(ids.begin(), ids.end(), [&](const KTObjectID &id) { return deleted.contains(id); }), ids.end());
    return ids;
}

// Call this after the new value is in object.values, because the lookup entry is built from there.
void KTManagedObjectContext::noteAttributeChange(KTManagedObject &object, int attribute, const QVariant &)
{
    object.changedAttributes.insert(attribute);
    // An inserted record is saved with all its values, so it must not be listed as updated as
    // well.
    if (!inserted.contains(object.id))
        updated.insert(object.id, object.shared_from_this());
    const QVariant &value = object.values[size_t(attribute)];
    // Empty values are left out, as fetchFirst refuses to search for them.
    if (!isNil(value))
        pendingByValue[valueKey(object.entity().attributes[size_t(attribute)].name, value)].append(object.weak_from_this());
}

// Keeps a target with one owner when links are set. Moving target 7 from owner 3 to owner 5 notes
// 5 as the owner of 7, takes 7 out of the loaded list of 3 and marks 3 as updated.
void KTManagedObjectContext::detachFromOtherOwners(const KTManagedObject &owner, const KTRelationshipDescription &relationship,
                                                   const QList<KTObjectID> &targets)
{
    auto &owners = pendingOwners[relationship.name];
    for (const auto &target : targets) {
        std::optional<KTObjectID> previous;
        // An unsaved move is newer than the link rows, so the noted owner is asked first and the
        // store only when there is none.
        if (owners.contains(target)) {
            previous = owners.value(target);
        } else if (!target.isTemporary()) {
            const auto stored = loadLinks(target, *KTManagedObjectModel::catalogue().entity(relationship.destination)->relationship(relationship.inverse));
            if (!stored.isEmpty())
                previous = stored.first();
        }
        owners.insert(target, owner.id);
        if (!previous || *previous == owner.id)
            continue;
        // If the previous owner is not in memory, or its list was never loaded, there is no list
        // to correct here.
        const auto other = registered.value(*previous);
        if (!other || !other->loadedLinks.contains(relationship.name))
            continue;
        other->loadedLinks[relationship.name].removeAll(target);
        // Save writes only the relationships named in changedLinks, so the shortened list has to
        // be marked.
        other->changedLinks.insert(relationship.name);
        noteLinkChange(*other);
    }
}

// Lists the record for saving only; the caller enters the relationship in changedLinks itself.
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
    if (!hasChanges())
        return true;
    std::vector<KTStoreChange> changes;
    changes.reserve(size_t(inserted.size() + updated.size() + deleted.size()));
    // An insert carries all values, an update only the changed ones: editing one of five
    // attributes sends one pair of index and value. Links are sent as the whole current list of
    // each changed relationship.
    const auto describe = [](KTStoreChange::Kind kind, KTManagedObject &object, bool allValues) {
        KTStoreChange change{kind, object.id, object.description, {}, {}};
        for (size_t i = 0; i < object.values.size(); ++i) {
            if (allValues || object.changedAttributes.contains(int(i)))
                change.values.emplace_back(int(i), object.values[i]);
        }
        for (const QString &name : std::as_const(object.changedLinks))
            change.links.emplace_back(object.description->relationship(name), object.loadedLinks.value(name));
        return change;
    };
    for (const auto &object : std::as_const(inserted))
        changes.push_back(describe(KTStoreChange::Kind::Insert, *object, true));
    for (const auto &object : std::as_const(updated))
        changes.push_back(describe(KTStoreChange::Kind::Update, *object, false));
    for (const auto &object : std::as_const(deleted))
        changes.push_back(KTStoreChange{KTStoreChange::Kind::Delete, object->id, object->description, {}, {}});

    const KTSaveResult result = persistentStore.save(std::move(changes), this);
    // Nothing has been cleared at this point, so after a failure the edits are still pending and
    // save can be called again.
    if (!result.ok) {
        if (error)
            *error = result.error;
        qCCritical(lcData).noquote() << "save failed:" << result.error;
        return false;
    }
    for (const auto &object : std::as_const(deleted))
        registered.remove(object->id);
    for (const auto &object : std::as_const(inserted)) {
        // The id is the hash key, so the entry must be removed under the temporary id before the
        // object takes its permanent one.
        registered.remove(object->id);
        object->id = result.permanentIds.value(object->id);
        registered.insert(object->id, object);
    }
    // If row -4 was stored as row 12, links to -4 now point to 12. An id without a mapping stays
    // as it is.
    const auto permanent = [&](const KTObjectID &id) { return id.isTemporary() ? result.permanentIds.value(id, id) : id; };
    for (const auto &object : std::as_const(registered)) {
        object->changedAttributes.clear();
        object->changedLinks.clear();
        for (auto it = object->loadedLinks.begin(); it != object->loadedLinks.end();) {
            const auto *relationship = object->description->relationship(it.key());
            // Inverse lists are dropped and loaded again on demand, while owning lists stay and
            // have their ids rewritten. Since erase already returns the next entry, only the other
            // path advances the iterator.
            if (!relationship || !relationship->owning) {
                it = object->loadedLinks.erase(it);
                continue;
            }
            for (auto &id : it.value())
                id = permanent(id);
            ++it;
        }
    }
    // These maps are cleared only now because the loops above still read them. The value and owner
    // notes describe unsaved state, which the store now holds.
    inserted.clear();
    updated.clear();
    deleted.clear();
    pendingByValue.clear();
    pendingOwners.clear();
    return true;
}

// Brings in changes already written to the store. Removed records leave the context marked as
// deleted, and changed ones are read again if they are registered here.
void KTManagedObjectContext::mergeChanges(const QList<KTObjectID> &changed, const QList<KTObjectID> &removed)
{
    for (const auto &id : removed) {
        if (const auto object = registered.take(id)) {
            object->deleted = true;
            updated.remove(id);
        }
    }
    for (const auto &id : changed) {
        const auto object = registered.value(id);
        // Reloading would overwrite unsaved edits, so a record with pending changes keeps its
        // values.
        if (object && !updated.contains(id))
            reload(*object);
    }
    // Inverse sides may have gained or lost links anywhere: read them afresh when next asked.
    for (const auto &object : std::as_const(registered)) {
        // A record with changed links keeps its lists: save takes them from loadedLinks, and a
        // missing entry would be written as an empty list.
        if (object->changedLinks.isEmpty())
            object->loadedLinks.clear();
    }
}
