/*
 * Checks that a recipe's record and its folder on disk change together when an archive is
 * imported, the files are removed, or recipes without a uuid are cleaned up. The suite builds one
 * good and one bad archive up front; the tests save their own records, act on them through
 * KTRecipe, then look at the folder and at the saved record. Each test uses hrids of its own, so
 * records and folders of different tests do not meet.
 */
#include "TestSupport.h"
#include "ZipFixtures.h"

#include "core/KTDataManager.h"
#include "model/KTRecipe.h"
#include "store/KTCoreDataStack.h"
#include "store/KTManagedObjectContext.h"
#include "files/KTFileManager.h"

using namespace ZipFixtures;

namespace {
class RecipeFiles : public ::testing::Test
{
protected:
    // The archives are made once: Python is slow to start.
    static void SetUpTestSuite()
    {
        const QString work = TestSupport::makeTempDir(QStringLiteral("recipe-files"));
        goodArchive = work + QStringLiteral("/good.zip");
        badArchive = work + QStringLiteral("/bad.zip");
        // The bad archive puts an ordinary entry before the one that climbs out, so a refused
        // import has something valid that it must not leave behind either.
        ASSERT_TRUE(writeZips({{goodArchive, {{QStringLiteral("steps/01_still.jpg"), randomBytes(4000, 1), Entry::Stored},
                                              {QStringLiteral("recipe.json"), "{}"}}},
                               {badArchive, {{QStringLiteral("ok.txt"), "fine"}, {QStringLiteral("../escape.txt"), "evil"}}}}));
    }
    void SetUp() override { KTDataManager::initialize(); }

    // A null uuid leaves the attribute unset, as the cleanup test needs. The record is saved
    // before it is returned because stored() reads it through another context. EXPECT is used
    // since ASSERT cannot stand in a function that returns a value.
    static std::shared_ptr<KTRecipe> recipe(const char *hrid, const char *uuid)
    {
        auto record = KTRecipe::create();
        record->_set(QStringLiteral("hrid"), QString::fromLatin1(hrid));
        if (uuid)
            record->_set(QStringLiteral("uuid"), QString::fromLatin1(uuid));
        EXPECT_TRUE(record->save());
        return record;
    }

    // The record as the store holds it, read through a context of its own.
    struct Stored {
        // Kept apart from the date, because an empty date alone could mean a recipe not downloaded
        // or no record at all.
        bool exists = false;
        std::optional<QDateTime> downloaded;
    };
    static Stored stored(const char *hrid)
    {
        Stored result;
        auto reader = KTCoreDataStack::newPrivateContext();
        // Waits for the lambda to finish, so it can fill the local result by reference.
        reader->performAndWait([&] {
            const auto found = std::static_pointer_cast<KTRecipe>(
                reader->fetchFirst(KTRecipe::entityName(), QStringLiteral("hrid"), QString::fromLatin1(hrid)));
            result = found ? Stored{true, found->downloaded()} : Stored{};
        });
        return result;
    }

    static inline QString goodArchive;
    static inline QString badArchive;
};
}

TEST_F(RecipeFiles, ImportMarksDownloadedOnlyOnSuccess)
{
    const auto good = recipe("spring-pea-soup", "r-zip-good");
    // One second of slack lets the check hold if the stored date loses its fraction: a start at
    // 12:00:05.700 gives a bound of 12:00:04.700, which a date kept as 12:00:05 still meets.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    ASSERT_TRUE(good->importZipFromUrl(QUrl::fromLocalFile(goodArchive)));
    EXPECT_TRUE(KTFileManager::isFilePath(*good->filesPath() + QStringLiteral("/steps/01_still.jpg")));
    const auto saved = stored("spring-pea-soup");
    // Must be an ASSERT, as the next line dereferences the optional.
    ASSERT_TRUE(saved.downloaded) << "saved as downloaded";
    EXPECT_GE(*saved.downloaded, before);

    const auto bad = recipe("winter-stew", "r-zip-bad");
    EXPECT_FALSE(bad->importZipFromPath(badArchive));
    EXPECT_FALSE(bad->isDownloaded());
    // Shows that the missing date below belongs to a record that is there, not to one that was
    // lost.
    EXPECT_TRUE(stored("winter-stew").exists);
    EXPECT_FALSE(stored("winter-stew").downloaded);
    EXPECT_FALSE(KTFileManager::pathExists(*bad->filesPath()));

    // An hrid that names no safe folder: nothing is unpacked anywhere.
    const auto nameless = recipe("a--b", "r-zip-nameless");
    const auto recipesBefore = readTree(KTFileManager::recipesPath());
    EXPECT_FALSE(nameless->importZipFromPath(goodArchive));
    EXPECT_FALSE(nameless->isDownloaded());
    EXPECT_EQ(readTree(KTFileManager::recipesPath()).keys(), recipesBefore.keys());
}

TEST_F(RecipeFiles, RemoveFilesForgetsTheDownloadWithTheFolder)
{
    const auto downloaded = recipe("summer-salad", "r-remove");
    ASSERT_TRUE(downloaded->importZipFromPath(goodArchive));
    const QString folder = *downloaded->filesPath();
    writeTree(folder, {{QStringLiteral("beauty.jpg"), "still"}, {QStringLiteral("loop.mov"), "preview"}});
    // Set on the object and not saved here; the checks after removeFiles() read this same object,
    // not the store.
    downloaded->set(KTRecipe::Attribute::imageFile, QString(folder + QStringLiteral("/beauty.jpg")));
    downloaded->set(KTRecipe::Attribute::loopFile, QString(folder + QStringLiteral("/loop.mov")));
    EXPECT_TRUE(downloaded->removeFiles());
    EXPECT_FALSE(KTFileManager::pathExists(folder));
    EXPECT_FALSE(stored("summer-salad").downloaded);
    EXPECT_FALSE(downloaded->imageFile()) << "no still left to show";
    EXPECT_FALSE(downloaded->loopFile()) << "no preview left to play";

    // Never downloaded: its folder (a still fetched on its own) is left alone.
    const auto browsing = recipe("autumn-tart", "r-browse");
    writeTree(*browsing->filesPath(), {{QStringLiteral("beauty.jpg"), "still"}});
    // Having nothing to remove counts as success.
    EXPECT_TRUE(browsing->removeFiles());
    EXPECT_TRUE(KTFileManager::isFilePath(*browsing->filesPath() + QStringLiteral("/beauty.jpg")));

    // The folder went away behind its back: the class no longer counts as downloaded.
    const auto vanished = recipe("lost-broth", "r-vanished");
    ASSERT_TRUE(vanished->importZipFromPath(goodArchive));
    // Deletes the folder without going through the record, whose download date stays set until
    // removeFiles() clears it.
    ASSERT_TRUE(KTFileManager::removeItemAtPath(*vanished->filesPath()));
    EXPECT_TRUE(vanished->removeFiles());
    EXPECT_FALSE(stored("lost-broth").downloaded);
}

TEST_F(RecipeFiles, CleanupRemovesTheFoldersOfRecipesWithoutUuid)
{
    const auto orphan = recipe("orphan-stew", nullptr);
    ASSERT_TRUE(orphan->importZipFromPath(goodArchive));
    const auto browsed = recipe("orphan-pie", nullptr);
    writeTree(*browsed->filesPath(), {{QStringLiteral("beauty.jpg"), "still"}});
    const auto kept = recipe("kept-curry", "r-kept");
    ASSERT_TRUE(kept->importZipFromPath(goodArchive));
    // Both paths are taken before the cleanup, which deletes the records they come from.
    const QString orphanFolder = *orphan->filesPath();
    const QString browsedFolder = *browsed->filesPath();

    KTRecipe::cleanup();
    EXPECT_FALSE(KTFileManager::pathExists(orphanFolder));
    EXPECT_FALSE(KTFileManager::pathExists(browsedFolder)) << "a folder of a recipe never downloaded goes too";
    EXPECT_FALSE(stored("orphan-stew").exists) << "the record is deleted";
    EXPECT_FALSE(stored("orphan-pie").exists);
    EXPECT_TRUE(KTFileManager::isFilePath(*kept->filesPath() + QStringLiteral("/recipe.json")));
    EXPECT_TRUE(stored("kept-curry").downloaded);
}
