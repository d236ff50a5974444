#pragma once

#include "KTObjectID.h"
#include "KTPredicate.h"
#include "KTManagedObject.h"
#include "platform/KTDispatch.h"

#include <QHash>
#include <QList>

#include <memory>
#include <optional>

class KTPersistentStore;
class KTSqliteDatabase;
class KTSqliteStatement;

struct KTSortDescriptor {
    QString key;
    bool ascending = true;
};

struct KTFetchRequest {
    QString entityName;
    std::optional<KTPredicate> predicate;
    QList<KTSortDescriptor> sortDescriptors;
    int fetchLimit = 0;
    // Records not registered yet come as faults, which read their values when first asked:
    // for long lists of which a screen shows a few.
    bool returnsFaults = false;
};

// A scratch pad of records over the store. Fetches read the store and include the pad's own
// unsaved changes; save writes every change through to the store in one transaction and
// waits. The main context runs on the main queue; a private one on its own serial queue.
class KTManagedObjectContext
{
public:
    enum class Concurrency { Main, Private };

    KTManagedObjectContext(KTPersistentStore &store, Concurrency concurrency);
    ~KTManagedObjectContext();
    KTManagedObjectContext(const KTManagedObjectContext &) = delete;
    KTManagedObjectContext &operator=(const KTManagedObjectContext &) = delete;

    Concurrency concurrency() const { return kind; }
    KTPersistentStore &store() const { return persistentStore; }
    // Runs the block on the context's queue, later or at once and waiting.
    void perform(KTDispatch::Block block);
    void performAndWait(const KTDispatch::Block &block);

    std::shared_ptr<KTManagedObject> insertNewObject(const QString &entityName);
    void deleteObject(const std::shared_ptr<KTManagedObject> &object);
    // The registered record, or the stored one loaded now; null when it no longer exists.
    std::shared_ptr<KTManagedObject> objectWithID(const KTObjectID &id);

    QList<std::shared_ptr<KTManagedObject>> executeFetch(const KTFetchRequest &request, QString *error = nullptr);
    // The stored records of the entity whose text attribute `key` holds one of `texts`, by that
    // text. Only identifiers and keys are read for records already registered; unsaved changes
    // of this context are not looked at.
    QHash<QString, std::shared_ptr<KTManagedObject>> storedObjectsByText(const QString &entityName, const QString &key,
                                                                         const QStringList &texts);
    // The first record of the entity whose attribute equals the value (nothing matches nil).
    std::shared_ptr<KTManagedObject> fetchFirst(const QString &entityName, const QString &key, const QVariant &value);

    bool hasChanges() const;
    bool save(QString *error = nullptr);
    // Takes in what another context saved: reloads the records it changed, forgets deleted ones.
    void mergeChanges(const QList<KTObjectID> &updated, const QList<KTObjectID> &deleted);

private:
    friend class KTManagedObject;

    KTSqliteDatabase *reader();
    // The record this context holds under the id, unsaved or stored.
    std::shared_ptr<KTManagedObject> record(const KTObjectID &id) const;
    void finishReading();
    // The registered record of the row, or a new one read from the statement's row (only its
    // entity when it is to be a fault).
    std::shared_ptr<KTManagedObject> materialize(const KTEntityDescription &entity, qint64 row,
                                                 const KTSqliteStatement &statement, int firstColumn, bool asFault = false);
    // Reads a fault's stored values; a row gone meanwhile leaves them all unset.
    void fulfill(KTManagedObject &object);
    void readValues(KTManagedObject &object, const KTSqliteStatement &statement, int firstColumn);
    // The statement kept prepared on the context's connection that reads records by one
    // attribute, or by row when the attribute is -1.
    KTSqliteStatement *lookupStatement(const KTEntityDescription &entity, int attribute);
    // An unsaved record of this context whose attribute holds the value.
    std::shared_ptr<KTManagedObject> pendingMatch(const KTEntityDescription &entity, int attribute, const QVariant &value);
    QList<KTObjectID> loadLinks(const KTObjectID &owner, const KTRelationshipDescription &relationship);
    void noteAttributeChange(KTManagedObject &object, int attribute, const QVariant &previous);
    void noteLinkChange(KTManagedObject &object);
    bool reload(KTManagedObject &object);
    // Takes each target away from any other owner of the relationship (whose inverse is to-one).
    void detachFromOtherOwners(const KTManagedObject &owner, const KTRelationshipDescription &relationship,
                               const QList<KTManagedObject *> &targets);
    QString selectColumns(const KTEntityDescription &entity) const;

    KTPersistentStore &persistentStore;
    Concurrency kind;
    std::unique_ptr<KTSerialQueue> queue;
    // Stored records read or saved by this context; the unsaved ones are only in `inserted`.
    QHash<KTObjectID, std::shared_ptr<KTManagedObject>> registered;
    QHash<KTObjectID, std::shared_ptr<KTManagedObject>> inserted;
    QHash<KTObjectID, std::shared_ptr<KTManagedObject>> updated;
    QHash<KTObjectID, std::shared_ptr<KTManagedObject>> deleted;
    std::unique_ptr<KTSqliteDatabase> connection;
    bool reading = false; // a read transaction is open on the connection
    QHash<std::pair<const KTEntityDescription *, int>, KTSqliteStatement *> lookups;
    // Unsaved records by the value of an indexed attribute, so look-ups during a large import stay fast.
    QHash<QString, QList<std::weak_ptr<KTManagedObject>>> pendingByValue;
};

// The default context of the application (the main-queue context of the data manager).
KTManagedObjectContext &KTDefaultContext();

template <class Self, class Base>
std::shared_ptr<Self> KTEntity<Self, Base>::createInContext(KTManagedObjectContext &context)
{
    return std::static_pointer_cast<Self>(context.insertNewObject(entityName()));
}

template <class Self, class Base>
std::shared_ptr<Self> KTEntity<Self, Base>::create()
{
    return createInContext(KTDefaultContext());
}
