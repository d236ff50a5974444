/*
 * Opens SQLite store files of several ages through the store layer and checks what comes out:
 * migrated data, a refusal, or a fresh store. The helpers copy a fixture to a temporary folder and
 * read it with plain SQLite connections, so the file can be judged apart from the object layer.
 * The migration tests check the version number before opening, open the store, look at the file
 * again, then write through one context and read back through another. A change to the model
 * version or to the fixtures has to keep those steps in this order.
 */
#include "model/KTPantry.h"
#include "model/KTProductVariant.h"
#include "model/KTRecipe.h"
#include "model/KTRecipeStep.h"
#include "model/KTTag.h"
#include "store/KTCoreDataStack.h"
#include "store/KTManagedObjectContext.h"
#include "store/KTPersistentStore.h"
#include "store/KTSqlite.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {
// Each call makes its own copy, as opening a store rewrites the file. The copy is checked with
// EXPECT because ASSERT cannot be used in a function that returns a value.
QString copyOfFixture(const QString &name)
{
    const QString path = QDir(TestSupport::makeTempDir(QStringLiteral("store"))).filePath(QStringLiteral("db"));
    EXPECT_TRUE(QFile::copy(QStringLiteral(SAVORLANE_FIXTURES "/") + name, path));
    // QFile::copy carries the source's permissions over, so a read-only fixture would give a store
    // that cannot be migrated.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

int userVersion(const QString &path)
{
    KTSqliteDatabase db(path, false);
    return db.userVersion();
}

// Takes the statement over and steps it to the end, keeping only the first column; a query without
// rows gives an empty list.
QStringList texts(KTSqliteStatement statement)
{
    QStringList values;
    while (statement.step())
        values.append(statement.text(0));
    return values;
}

QStringList columnsOf(KTSqliteDatabase &db, const QString &table)
{
    auto info = db.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)"));
    info.bind(1, table);
    return texts(std::move(info));
}

std::shared_ptr<KTManagedObject> recipeNamed(KTManagedObjectContext &context, const QString &hrid)
{
    return context.fetchFirst(KTRecipe::entityName(), QStringLiteral("hrid"), hrid);
}

// Each table's rows, every row as the text of the given columns (NULL spelled out), in row order.
QMap<QString, QStringList> rowsOf(KTSqliteDatabase &db, const QMap<QString, QStringList> &columns)
{
    QMap<QString, QStringList> rows;
    // For columns a and b the query selects quote("a") || '|' || quote("b"), so a row of NULL and
    // x reads NULL|'x'. Without quote() a single NULL would turn the whole joined row into NULL,
    // and the text 'NULL' would look like a missing value.
    for (auto it = columns.begin(); it != columns.end(); ++it) {
        QStringList quoted;
        for (const QString &column : it.value())
            quoted.append(QStringLiteral("quote(\"%1\")").arg(column));
        // A fixed order by rowid lets two calls be compared as plain lists. One arg call fills
        // both places, so a percent sign in a column name is not taken for a marker.
        rows[it.key()] = texts(db.prepare(QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY rowid")
                                              .arg(quoted.join(QStringLiteral(" || '|' || ")), it.key())));
    }
    return rows;
}
}

TEST(StoreMigration, StoreOfTheFirstVersionOpensWithItsDataAndTheNewParts)
{
    const QString path = copyOfFixture(QStringLiteral("store-v1.db"));
    // Guards the fixture itself: were it already at the current version, the rest would pass
    // without any migration.
    ASSERT_EQ(userVersion(path), 1);
    QString error;
    auto store = KTPersistentStore::open(path, &error);
    ASSERT_TRUE(store) << error.toStdString();
    EXPECT_EQ(userVersion(path), KTManagedObjectModel::version);

    KTManagedObjectContext context(*store, KTManagedObjectContext::Concurrency::Private);
    // A failed ASSERT in here leaves only the lambda; the test function goes on after
    // performAndWait.
    context.performAndWait([&] {
        auto recipe = KTRecipe::byUuid(QStringLiteral("old-recipe"), false, context);
        ASSERT_TRUE(recipe);
        EXPECT_EQ(recipe->name(), QStringLiteral("Old soup"));
        EXPECT_EQ(recipe->prepTime(), 20);
        EXPECT_EQ(recipe->created(), QDateTime::fromMSecsSinceEpoch(1394039049000, Qt::UTC));
        EXPECT_TRUE(recipe->isDownloaded());
        EXPECT_EQ(recipe->orderedSteps().size(), 2);
        EXPECT_EQ(recipe->variants().at(0)->price(), 1299);
        EXPECT_EQ(recipe->tags().at(0)->name(), QStringLiteral("soup"));
        EXPECT_TRUE(recipe->pantry().isEmpty());
        EXPECT_FALSE(recipe->get(KTRecipe::Attribute::hypeFile));

        // Fills one attribute and one relation that were empty in the migrated row, to show that
        // they can be written and not merely read.
        recipe->_set(QStringLiteral("hypeFile"), QStringLiteral("/legacy/hype.mp4"));
        recipe->fromDictionary({{QStringLiteral("pantry"), QVariantList{QVariantMap{{QStringLiteral("uuid"), QStringLiteral("p-new")}}}}});
        ASSERT_TRUE(context.save(&error)) << error.toStdString();
    });
    // A second context has to fetch the recipe for itself, so the check does not lean on objects
    // the first one holds in memory.
    KTManagedObjectContext reader(*store, KTManagedObjectContext::Concurrency::Private);
    reader.performAndWait([&] {
        auto recipe = KTRecipe::byUuid(QStringLiteral("old-recipe"), false, reader);
        EXPECT_EQ(recipe->get(KTRecipe::Attribute::hypeFile), QStringLiteral("/legacy/hype.mp4"));
        ASSERT_EQ(recipe->pantry().size(), 1);
        EXPECT_EQ(recipe->pantry().at(0)->uuid(), QStringLiteral("p-new"));
    });
    store.reset();
    EXPECT_TRUE(KTPersistentStore::open(path)) << "a migrated store opens again as it is";
}

// A store the previous version wrote, with the sample catalogue in it (make-store-v2.sh).
TEST(StoreMigration, StoreOfTheSecondVersionKeepsEveryRowAndGainsAnEmptyResumePoint)
{
    const QString path = copyOfFixture(QStringLiteral("store-v2.db"));
    // The column lists are taken before the migration and used again after it, so an added column
    // does not change the text of a row.
    QMap<QString, QStringList> columns;
    QMap<QString, QStringList> before;
    {
        // The block closes this connection before the store opens the file to migrate it.
        KTSqliteDatabase db(path, false);
        ASSERT_EQ(db.userVersion(), 2);
        for (const QString &table : texts(db.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"))))
            columns[table] = columnsOf(db, table);
        before = rowsOf(db, columns);
    }
    // Comparing empty lists would prove nothing. A missing table counts as zero rows here and
    // fails too.
    ASSERT_GE(before.value(QStringLiteral("Product")).size(), 12) << "a catalogue to keep";
    ASSERT_GE(before.value(QStringLiteral("Recipe_steps")).size(), 40);
    ASSERT_FALSE(columns.value(QStringLiteral("Product")).contains(QStringLiteral("resumeStep")));

    QString error;
    auto store = KTPersistentStore::open(path, &error);
    ASSERT_TRUE(store) << error.toStdString();
    {
        KTSqliteDatabase db(path, false);
        EXPECT_EQ(db.userVersion(), KTManagedObjectModel::version);
        const auto after = rowsOf(db, columns);
        // Walks the tables of the old file only; a table the migration adds does not count as a
        // difference.
        for (auto it = before.begin(); it != before.end(); ++it)
            EXPECT_EQ(after.value(it.key()), it.value()) << "rows of " << it.key().toStdString();
        // An ASSERT, because the query that follows names this column and cannot run without it.
        ASSERT_TRUE(columnsOf(db, QStringLiteral("Product")).contains(QStringLiteral("resumeStep")));
        EXPECT_EQ(texts(db.prepare(QStringLiteral("SELECT count(*) FROM Product WHERE resumeStep IS NOT NULL"))),
                  QStringList{QStringLiteral("0")});
    }

    // The migrated store keeps a resume point like any other attribute.
    KTManagedObjectContext context(*store, KTManagedObjectContext::Concurrency::Private);
    context.performAndWait([&] {
        auto recipe = std::dynamic_pointer_cast<KTRecipe>(recipeNamed(context, QStringLiteral("roast-chicken-lemon")));
        ASSERT_TRUE(recipe);
        EXPECT_EQ(recipe->stepToResume(), std::nullopt);
        // The number is saved as it is: 4 goes in here and stepToResume() gives 4 in the reader
        // below, where a NULL column gave nullopt.
        recipe->_set(QStringLiteral("resumeStep"), 4);
        ASSERT_TRUE(context.save(&error)) << error.toStdString();
    });
    KTManagedObjectContext reader(*store, KTManagedObjectContext::Concurrency::Private);
    reader.performAndWait([&] {
        auto recipe = std::dynamic_pointer_cast<KTRecipe>(recipeNamed(reader, QStringLiteral("roast-chicken-lemon")));
        ASSERT_TRUE(recipe);
        EXPECT_EQ(recipe->stepToResume(), 4);
    });
}

TEST(StoreMigration, StoreFromANewerVersionIsRefusedUntouched)
{
    const QString path = copyOfFixture(QStringLiteral("store-v1.db"));
    {
        KTSqliteDatabase db(path, false);
        ASSERT_TRUE(db.execute(QStringLiteral("PRAGMA user_version = 99")));
    }
    QString error;
    EXPECT_FALSE(KTPersistentStore::open(path, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("newer"))) << error.toStdString();
    // The number still being 99 shows that the refused open did not stamp the file with its own
    // version.
    EXPECT_EQ(userVersion(path), 99);
}

TEST(StoreMigration, UnusableStoreIsKeptAsideAndANewOneIsMade)
{
    const QString dir = TestSupport::makeTempDir(QStringLiteral("damaged"));
    const QString path = QDir(dir).filePath(QStringLiteral("db"));
    QFile damaged(path);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // A SQLite file begins with a fixed header text, so 4096 bytes of x are no database at all,
    // rather than one with damaged rows.
    damaged.write(QByteArray(4096, 'x'));
    damaged.close();

    ASSERT_TRUE(KTCoreDataStack::setup(path));
    auto &context = KTCoreDataStack::defaultContext();
    KTTag::byName(QStringLiteral("fresh"), true, context);
    EXPECT_TRUE(context.save());
    // The stack is taken down before the folder is examined, and the context reference must not be
    // used after this.
    KTCoreDataStack::cleanUp();

    // The pattern leaves the end of the name open, and exactly one match is expected: the damaged
    // file is moved once, not copied at each step.
    const QStringList aside = QDir(dir).entryList({QStringLiteral("db.unusable-*")});
    ASSERT_EQ(aside.size(), 1);
    QFile kept(QDir(dir).filePath(aside.first()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray(4096, 'x')) << "the unusable file is kept as it was";
    EXPECT_EQ(userVersion(path), KTManagedObjectModel::version);
}
