// libFuzzer target: arbitrary bytes, read as JSON, go through the recipe import into one store
// kept for the whole run. Bad server data must never crash the import, and never leave the
// store damaged, inconsistent, or different from what the importing context held.
#include "FuzzSupport.h"
#include "core/KTDataManager.h"
#include "model/KTRecipe.h"
#include "store/KTCoreDataStack.h"
#include "platform/KTDispatch.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <sqlite3.h>

#include <cstdio>

namespace {
// The whole-store checks grow with the store; every input would slow the search to a crawl.
constexpr int kStoreCheckEvery = 200;

// A connection of our own, so the checks do not trust the code under test to read the file.
sqlite3 *checker = nullptr;
int inputsSinceCheck = 0;

[[noreturn]] void fail(const QString &what)
{
    FuzzSupport::fail("fuzz_recipe_import", what);
}

sqlite3_stmt *run(const QString &sql)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(checker, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK
        || sqlite3_step(statement) != SQLITE_ROW)
        fail(QStringLiteral("check query failed: %1: %2").arg(sql, QString::fromUtf8(sqlite3_errmsg(checker))));
    return statement;
}

qint64 number(const QString &sql)
{
    sqlite3_stmt *statement = run(sql);
    const qint64 value = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return value;
}

QString text(const QString &sql)
{
    sqlite3_stmt *statement = run(sql);
    const QString value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    return value;
}

// The whole-store checks run now and then: the input that did the damage came earlier.
[[noreturn]] void failStore(const QString &what)
{
    fail(what + QStringLiteral("\n(found by the whole-store check; an earlier input of this run caused it)"));
}

void expectNone(const QString &what, const QString &countSql)
{
    if (const qint64 count = number(countSql))
        failStore(QStringLiteral("store inconsistent: %1 (%2 rows): %3").arg(what).arg(count).arg(countSql));
}

QString quoted(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// "id IN (rows of the entity or of any entity inheriting it)".
QString rowsOf(const KTEntityDescription &entity)
{
    QStringList kinds;
    for (const QString &kind : entity.kinds)
        kinds.append(QLatin1Char('\'') + kind + QLatin1Char('\''));
    return QStringLiteral("(SELECT id FROM %1 WHERE entity IN (%2))").arg(quoted(entity.table), kinds.join(QLatin1Char(',')));
}

// The file itself, and every link against the model: both ends exist and are of the right
// entity, positions run 0..n-1, no record is listed twice, and to-one sides hold one record.
void checkStore()
{
    const QString integrity = text(QStringLiteral("PRAGMA integrity_check"));
    if (integrity != QLatin1String("ok"))
        failStore(QStringLiteral("integrity_check: ") + integrity);
    const auto &model = KTManagedObjectModel::catalogue();
    QSet<QString> linkTables;
    for (const QString &name : model.entityNames()) {
        // Parents come first, so a link table is met first at the entity that declares it.
        for (const auto &relationship : model.entity(name)->relationships) {
            if (!relationship.owning || linkTables.contains(relationship.linkTable))
                continue;
            linkTables.insert(relationship.linkTable);
            const auto *destination = model.entity(relationship.destination);
            const QString link = quoted(relationship.linkTable);
            expectNone(relationship.linkTable + QStringLiteral(" links a missing or foreign record"),
                       QStringLiteral("SELECT COUNT(*) FROM %1 WHERE source NOT IN %2 OR target NOT IN %3")
                           .arg(link, rowsOf(*model.entity(name)), rowsOf(*destination)));
            // A target that moved to another owner leaves a gap in its old owner's positions;
            // the order is still whole as long as no position or record repeats.
            expectNone(relationship.linkTable + QStringLiteral(" repeats a position or lists a record twice"),
                       QStringLiteral("SELECT COUNT(*) FROM (SELECT source FROM %1 GROUP BY source "
                                      "HAVING MIN(position) < 0 OR COUNT(DISTINCT position) != COUNT(*) "
                                      "OR COUNT(DISTINCT target) != COUNT(*))").arg(link));
            if (relationship.kind == KTRelationshipKind::ToOne)
                expectNone(relationship.linkTable + QStringLiteral(" gives a to-one more than one record"),
                           QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM %1 GROUP BY source HAVING COUNT(*) > 1)").arg(link));
            if (destination->relationship(relationship.inverse)->kind == KTRelationshipKind::ToOne)
                expectNone(relationship.linkTable + QStringLiteral(" gives a to-one inverse more than one record"),
                           QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM %1 GROUP BY target HAVING COUNT(*) > 1)").arg(link));
        }
    }
    // Replaced steps are deleted with the list they left, never kept as strays.
    const auto *step = model.entity(QStringLiteral("RecipeStep"));
    expectNone(QStringLiteral("a recipe step belongs to no recipe"),
               QStringLiteral("SELECT COUNT(*) FROM %1 WHERE id NOT IN (SELECT target FROM %2)")
                   .arg(quoted(step->table), quoted(step->relationship(QStringLiteral("recipe"))->linkTable)));
}

// Text with everything outside printable ASCII as \uXXXX, so that a difference in one code
// unit (a lone surrogate, say) shows in a report.
QString escaped(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7f && c != QLatin1Char('\\'))
            out += c;
        else
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
    return out;
}

QString describe(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("nil");
    if (value.typeId() == QMetaType::QDateTime)
        return QStringLiteral("date:") + QString::number(value.toDateTime().toMSecsSinceEpoch());
    if (value.typeId() == QMetaType::Float)
        return QStringLiteral("float:") + QString::number(value.toFloat(), 'g', 9);
    return QString::fromLatin1(value.typeName()) + QLatin1Char(':') + escaped(value.toString());
}

// Every attribute with its type, then the records of each owning relationship, followed down
// the owning sides (which form no cycle in the catalogue).
QString snapshot(const KTManagedObject &record)
{
    QStringList parts{record.objectID().toString()};
    for (const auto &attribute : record.entity().attributes)
        parts.append(attribute.name + QLatin1Char('=') + describe(record._get(attribute.name)));
    for (const auto &relationship : record.entity().relationships) {
        if (!relationship.owning)
            continue;
        QStringList targets;
        for (const auto &target : record.toMany(relationship.name))
            targets.append(snapshot(*target));
        parts.append(relationship.name + QStringLiteral("=[") + targets.join(QStringLiteral(", ")) + QLatin1Char(']'));
    }
    return QLatin1Char('{') + parts.join(QStringLiteral("; ")) + QLatin1Char('}');
}

// Each record reached down the owning sides whose inverse is to-one has exactly one owner in
// the store: server data that moves a record to another owner must not leave it with two.
void checkSoleOwners(const KTManagedObject &record)
{
    const auto &model = KTManagedObjectModel::catalogue();
    for (const auto &relationship : record.entity().relationships) {
        if (!relationship.owning)
            continue;
        const bool toOneInverse = model.entity(relationship.destination)->relationship(relationship.inverse)->kind
            == KTRelationshipKind::ToOne;
        for (const auto &target : record.toMany(relationship.name)) {
            const qint64 owners = !toOneInverse ? 1
                : number(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE target = %2")
                             .arg(quoted(relationship.linkTable)).arg(target->objectID().row));
            if (owners != 1)
                fail(QStringLiteral("%1 has %2 owners through %3, its to-one \"%4\" allows one")
                         .arg(target->objectID().toString()).arg(owners).arg(relationship.linkTable, relationship.inverse));
            checkSoleOwners(*target);
        }
    }
}

struct Imported {
    KTObjectID id;
    std::optional<QString> uuid;
    QString held;
};

// An object is one server dictionary; an array is a batch of them, as a sync delivers.
QList<QVariantMap> dictionariesIn(const QByteArray &bytes)
{
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (document.isObject())
        return {document.object().toVariantMap()};
    QList<QVariantMap> dictionaries;
    for (const QJsonValue &entry : document.array()) {
        if (entry.isObject())
            dictionaries.append(entry.toObject().toVariantMap());
    }
    return dictionaries;
}

// Imports the batch in a private context and saves it; nothing when the save failed cleanly.
std::optional<QList<Imported>> importBatch(const QList<QVariantMap> &dictionaries)
{
    const qint64 versionBefore = number(QStringLiteral("PRAGMA data_version"));
    auto context = KTCoreDataStack::newPrivateContext();
    QList<Imported> imported;
    bool saved = false;
    QString error;
    context->performAndWait([&] {
        QList<std::shared_ptr<KTRecipe>> records;
        QHash<QString, std::shared_ptr<KTRecipe>> byUuid;
        for (const QVariantMap &dictionary : dictionaries) {
            const auto record = KTRecipe::importFromDictionary(dictionary, *context);
            if (!record)
                fail(QStringLiteral("the import gave no record"));
            // A uuid is held as its stored text: numbers as text, text as UTF-8 can keep it.
            const auto uuid = KTManagedObject::textOf(dictionary.value(QStringLiteral("uuid")));
            if (uuid) {
                if (record->uuid() != *uuid)
                    fail(QStringLiteral("the record does not carry the uuid it was imported with"));
                auto &first = byUuid[*uuid];
                if (first && first != record)
                    fail(QStringLiteral("one batch made two records of one uuid"));
                first = record;
            }
            if (!records.contains(record))
                records.append(record);
        }
        saved = context->save(&error);
        if (saved) {
            for (const auto &record : std::as_const(records))
                imported.append({record->objectID(), record->uuid(), snapshot(*record)});
        }
    });
    const qint64 versionAfter = number(QStringLiteral("PRAGMA data_version"));
    if (!saved) {
        if (error.isEmpty())
            fail(QStringLiteral("a save failed without a reason"));
        if (versionAfter != versionBefore)
            fail(QStringLiteral("a failed save changed the store: ") + error);
        return std::nullopt;
    }
    return imported;
}

// A fresh context reads each saved recipe back exactly as the importing context held it, and
// finds it again by its uuid.
void checkReadBack(const QList<Imported> &imported)
{
    auto fresh = KTCoreDataStack::newPrivateContext();
    fresh->performAndWait([&] {
        for (const auto &expected : imported) {
            const auto stored = fresh->objectWithID(expected.id);
            if (!stored)
                fail(QStringLiteral("a saved recipe cannot be read back: ") + expected.id.toString());
            const QString readBack = snapshot(*stored);
            if (readBack != expected.held)
                fail(QStringLiteral("a saved recipe reads back differently\n held:   %1\n stored: %2").arg(expected.held, readBack));
            checkSoleOwners(*stored);
            if (!expected.uuid)
                continue;
            const auto found = KTRecipe::byUuid(expected.uuid, false, *fresh);
            if (!found || found->uuid() != expected.uuid)
                fail(QStringLiteral("a saved recipe is not found by its uuid: ") + escaped(*expected.uuid));
        }
    });
}
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::startApplication("fuzz_recipe_import");
    if (!KTCoreDataStack::isSetUp())
        fail(QStringLiteral("the store did not open"));
    const QByteArray path = QFile::encodeName(KTDataManager::storePath());
    if (sqlite3_open_v2(path.constData(), &checker, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        fail(QStringLiteral("cannot open the store to check it: ") + QString::fromUtf8(path));
    std::fprintf(stderr, "fuzz_recipe_import: store %s\n", path.constData());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto dictionaries = dictionariesIn(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    // Not a dictionary nor a batch of them: nothing of the import is reached, keep it out of the corpus.
    if (dictionaries.isEmpty())
        return -1;
    if (const auto imported = importBatch(dictionaries))
        checkReadBack(*imported);
    // The saves were announced to the main context: let it take them in, as the app would.
    if (!KTDispatch::runMainQueueUntilIdle(std::chrono::seconds(30)))
        fail(QStringLiteral("the main queue did not drain"));
    if (++inputsSinceCheck == kStoreCheckEvery) {
        inputsSinceCheck = 0;
        checkStore();
    }
    return 0;
}
