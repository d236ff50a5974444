/*
 * Exercises opening a store file in three states: written by the first version, marked with a
 * version above the current one, and not a database at all. The first two tests work on a copy of
 * one fixture, and compare the SQLite user_version before and after KTPersistentStore::open. The
 * third goes through KTCoreDataStack::setup and then looks at the files left in the folder.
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
// Gives the test a file of its own, since opening a store rewrites it. The copy takes over the
// fixture's permissions, so write access is set explicitly in case the source tree is read-only.
QString copyOfFixture(const QString &name)
{
    const QString path = QDir(TestSupport::makeTempDir(QStringLiteral("store"))).filePath(QStringLiteral("db"));
    EXPECT_TRUE(QFile::copy(QStringLiteral(SAVORLANE_FIXTURES "/") + name, path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

// Reads the version through a direct SQLite connection, going round KTPersistentStore, so that
// looking at the number does not itself migrate the file.
int userVersion(const QString &path)
{
    KTSqliteDatabase db(path, false);
    return db.userVersion();
}
}

TEST(StoreMigration, StoreOfTheFirstVersionOpensWithItsDataAndTheNewParts)
{
    const QString path = copyOfFixture(QStringLiteral("store-v1.db"));
    // Pins the starting point: with a fixture already at the current version, the checks below
    // would pass without any migration.
    ASSERT_EQ(userVersion(path), 1);
    QString error;
    auto store = KTPersistentStore::open(path, &error);
    ASSERT_TRUE(store) << error.toStdString();
    EXPECT_EQ(userVersion(path), KTManagedObjectModel::version);

    KTManagedObjectContext context(*store, KTManagedObjectContext::Concurrency::Private);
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

        recipe->_set(QStringLiteral("hypeFile"), QStringLiteral("/legacy/hype.mp4"));
        recipe->fromDictionary({{QStringLiteral("pantry"), QVariantList{QVariantMap{{QStringLiteral("uuid"), QStringLiteral("p-new")}}}}});
        ASSERT_TRUE(context.save(&error)) << error.toStdString();
    });
    // A second context looks the recipe up afresh, so the saved values are checked apart from the
    // object changed above.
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

TEST(StoreMigration, StoreFromANewerVersionIsRefusedUntouched)
{
    // The block ends the direct connection's lifetime before the store opens the same file.
    const QString path = copyOfFixture(QStringLiteral("store-v1.db"));
    {
        KTSqliteDatabase db(path, false);
        ASSERT_TRUE(db.execute(QStringLiteral("PRAGMA user_version = 99")));
    }
    QString error;
    EXPECT_FALSE(KTPersistentStore::open(path, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("newer"))) << error.toStdString();
    // Still 99: the refused open has not written its own version into the file.
    EXPECT_EQ(userVersion(path), 99);
}

TEST(StoreMigration, UnusableStoreIsKeptAsideAndANewOneIsMade)
{
    const QString dir = TestSupport::makeTempDir(QStringLiteral("damaged"));
    const QString path = QDir(dir).filePath(QStringLiteral("db"));
    QFile damaged(path);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // SQLite files begin with a fixed header text, so 4096 bytes of 'x' cannot pass for a
    // database.
    damaged.write(QByteArray(4096, 'x'));
    damaged.close();

    ASSERT_TRUE(KTCoreDataStack::setup(path));
    auto &context = KTCoreDataStack::defaultContext();
    KTTag::byName(QStringLiteral("fresh"), true, context);
    EXPECT_TRUE(context.save());
    KTCoreDataStack::cleanUp();

    // The name's ending is left to a wildcard; exactly one match means the file was set aside
    // once.
    const QStringList aside = QDir(dir).entryList({QStringLiteral("db.unusable-*")});
    ASSERT_EQ(aside.size(), 1);
    QFile kept(QDir(dir).filePath(aside.first()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray(4096, 'x')) << "the unusable file is kept as it was";
    EXPECT_EQ(userVersion(path), KTManagedObjectModel::version);
}
