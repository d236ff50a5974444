#pragma once

#include "KTObjectID.h"

#include <QHash>
#include <QtGlobal>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class KTSerialQueue;
class KTSqliteDatabase;
struct KTEntityDescription;
struct KTRelationshipDescription;

struct KTStoreChange {
    enum class Kind { Insert, Update, Delete };
    Kind kind;
    KTObjectID id;
    const KTEntityDescription *entity;
    // The record's values, read in place: a save waits for the store, so they stay put.
    const std::vector<QVariant> *values;
    quint64 changed; // the attributes to write, a bit per index
    std::vector<std::pair<const KTRelationshipDescription *, QList<KTObjectID>>> links; // owning sides
};

struct KTSaveResult {
    bool ok = false;
    QString error;
    QHash<qint64, qint64> permanentIds; // temporary row to stored row
};

// The store file and its root saving context: the only writer, on its own queue. Each save is
// one transaction; afterwards it posts "NSManagedObjectContextDidSaveNotification" with the
// object ids under "inserted", "updated" and "deleted" (and the saving context under "origin"),
// and under "deletedValues" the attribute values each deleted record held, in the same order.
class KTPersistentStore
{
public:
    static const QString didSaveNotification;

    // Opens or creates the store file and brings its schema to the current model; null, with
    // the reason in `error`, when that fails (a newer schema, a damaged file).
    static std::unique_ptr<KTPersistentStore> open(const QString &path, QString *error = nullptr);
    ~KTPersistentStore();

    QString path() const { return filePath; }
    KTSaveResult save(std::vector<KTStoreChange> changes, const void *origin);

    // The stack that owns the store hears of each save directly, on the store's queue and before
    // the notification, which is for observers outside it.
    using SaveListener = std::function<void(const QList<KTObjectID> &updated, const QList<KTObjectID> &deleted,
                                            const void *origin)>;
    void setSaveListener(SaveListener listener) { saveListener = std::move(listener); }

private:
    KTPersistentStore(QString path, std::unique_ptr<KTSqliteDatabase> writer);
    KTSaveResult write(std::vector<KTStoreChange> &changes);

    QString filePath;
    std::unique_ptr<KTSqliteDatabase> writer;
    std::unique_ptr<KTSerialQueue> queue;
    SaveListener saveListener;
};

namespace KTStoreSchema {
// Creates missing tables, columns and indexes of the model in one transaction and records the
// model version in user_version. Refuses a store written by a newer model.
bool migrate(KTSqliteDatabase &db, QString *error);
QString columnType(int attributeType);
}
