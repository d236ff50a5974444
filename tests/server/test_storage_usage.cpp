// What downloaded classes take on the disk, measured against `du`, and their removal: one class,
// all of them, or by another way (by hand, by the command line) that the next measure must see.
// Downloads that would not fit are refused before their first byte.
#include "DevServer.h"
#include "SampleCatalogueImport.h"
#include "core/KTDataManager.h"
#include "files/KTFileManager.h"
#include "model/KTRecipe.h"
#include "platform/KTConfig.h"
#include "platform/KTDispatch.h"
#include "platform/KTDownloadSession.h"
#include "platform/KTFreeSpace.h"
#include "platform/KTLocalized.h"
#include "platform/KTNotificationCenter.h"
#include "server/KTQueueObject.h"
#include "server/KTServerDataManager.h"
#include "server/KTStorageUsage.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonValue>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <functional>

namespace {
using Recipes = QList<std::shared_ptr<KTRecipe>>;

// `du -s -B1` of one path, as the system's own tool counts it.
qint64 du(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("du"), {QStringLiteral("-s"), QStringLiteral("-B1"), path});
    // A failure gives -1, which no real size equals, so the comparison that uses it fails instead
    // of passing by accident.
    if (!process.waitForFinished(10000) || process.exitCode() != 0)
        return -1;
    // The tool prints the size, a tab and the path: from "8192", a tab and a folder name, the
    // first field gives 8192.
    return QString::fromLatin1(process.readAllStandardOutput()).section(QLatin1Char('\t'), 0, 0).toLongLong();
}

QStringList filesUnder(const QString &folder)
{
    QStringList files;
    // Hidden files are included so that a leftover whose name begins with a dot is not missed. A
    // folder that does not exist gives an empty list.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    return files;
}

// Waits for the asynchronous measurement and returns its result, so that the tests can read it as
// a plain value. If nothing arrives within 20 s the check fails and the caller gets a default
// report.
KTStorageReport measured()
{
    KTStorageReport report;
    bool arrived = false;
    KTStorageUsage::measure(nullptr, [&](const KTStorageReport &result) {
        report = result;
        arrived = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return arrived; }, 20000));
    return report;
}

QStringList listedNames(const KTStorageReport &report)
{
    QStringList names;
    for (const KTClassStorage &entry : report.classes)
        names.append(*entry.recipe->hrid());
    return names;
}

class StorageUsage : public ::testing::Test
{
protected:
    // The service and the chosen recipes are set up once and shared by the tests of the suite,
    // which is why they are static. The service comes first because the recipes picked below are
    // those of its catalogue.
    static void SetUpTestSuite()
    {
        server = startCatalogueService();
        // The queue words its refusal from the catalogue, as the app has it.
        KTLocalized::installCatalogue();
        for (const auto &recipe : KTRecipe::all()) {
            // Takes the first three recipes that have a class package on the service's disk; the
            // others could be asked for but never downloaded.
            if (downloadable.size() < 3
                && QFile::exists(QDir(DevServer::sampleCatalogue()).filePath(QStringLiteral("content/") + *recipe->dir() + QStringLiteral("/steps.zip"))))
                downloadable.append(recipe);
        }
    }
    static void TearDownTestSuite() { stopCatalogueService(server); }

    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // server and the three recipes without checking again.
        ASSERT_TRUE(server->isRunning()) << server->errorString().toStdString();
        ASSERT_EQ(downloadable.size(), 3) << "the sample catalogue has three classes with content";
        // Among other things the tests count requests, so each starts from a service that has been
        // reset.
        server->control(QStringLiteral("reset"));
        // A class another process removed stays marked on this process's record until it is
        // removed here too.
        for (const auto &recipe : downloadable)
            recipe->removeFiles();
        KTStorageUsage::removeAllClasses();
        // The folder is deleted as well as the classes, because files that belong to no recorded
        // class would otherwise stay and disturb the next test's count.
        QDir(KTFileManager::recipesPath()).removeRecursively();
    }
    void TearDown() override
    {
        // Cleaning up here and not in the test covers a test that an assertion ends early: the
        // limit would make later downloads fail, and the observer refers to local variables of a
        // test body that has already returned.
        qunsetenv(KTFreeSpace::kLimitVariable);
        KTNotificationCenter::defaultCenter().removeObserver(this);
    }

    // The class package, the still and the preview, through the queue.
    static bool download(const Recipes &recipes)
    {
        for (const auto &recipe : recipes) {
            recipe->downloadClass();
            recipe->downloadAssets();
        }
        if (!KTDispatch::runMainQueueUntilIdle(std::chrono::seconds(60)))
            return false;
        // A drained queue only says that nothing is left to do, not that it succeeded, so each
        // recipe is checked for its package, its still and its preview.
        return std::all_of(recipes.cbegin(), recipes.cend(), [](const auto &recipe) {
            return recipe->isDownloaded() && recipe->imageFile() && recipe->loopFile();
        });
    }
    int requestsFor(const QString &file) const
    {
        // Counts by the end of the path, so a caller passes the recipe's folder and file name
        // without the prefix the service puts before them.
        int count = 0;
        for (const QJsonValue &entry : server->requests())
            count += entry[QStringLiteral("path")].toString().endsWith(file) ? 1 : 0;
        return count;
    }

    static inline DevServer *server = nullptr;
    static inline Recipes downloadable;
};
}

TEST_F(StorageUsage, SizesMatchDuAndRemovingOneFreesOnlyItsBytes)
{
    ASSERT_TRUE(download(downloadable));
    const KTStorageReport before = measured();
    ASSERT_EQ(before.classes.size(), 3);
    qint64 sum = 0;
    for (const KTClassStorage &entry : before.classes) {
        SCOPED_TRACE(entry.path.toStdString());
        EXPECT_TRUE(QFile::exists(entry.path + QStringLiteral("/beauty.jpg"))) << "the still is in the class folder";
        EXPECT_TRUE(QFile::exists(entry.path + QStringLiteral("/loop.mov"))) << "so is the preview";
        EXPECT_EQ(entry.bytes, du(entry.path));
        // The size in the report and the one computed directly for a path must both agree with the
        // system tool, so the two ways cannot drift apart.
        EXPECT_EQ(KTStorageUsage::diskUsage(entry.path), du(entry.path));
        sum += entry.bytes;
    }
    EXPECT_EQ(before.classBytes, sum);
    EXPECT_GT(before.freeBytes, 0);

    // The middle entry is removed so that a neighbour on either side has to survive. The entry is
    // copied because its path and size are still needed once the class is gone.
    const KTClassStorage removed = before.classes.at(1);
    QStringList keptFiles;
    // The list of files to keep is made before the removal; made afterwards, it could not show
    // that a file of another class had been lost.
    for (const KTClassStorage &entry : before.classes) {
        if (entry.recipe != removed.recipe)
            keptFiles += filesUnder(entry.path);
    }
    KTStorageUsage::removeClass(removed.recipe);
    const KTStorageReport after = measured();
    EXPECT_FALSE(listedNames(after).contains(*removed.recipe->hrid()));
    EXPECT_EQ(after.classes.size(), 2);
    // If the three classes took 40960, 81920 and 20480 bytes, removing the second must bring the
    // total from 143360 to exactly 61440.
    EXPECT_EQ(after.classBytes, before.classBytes - removed.bytes) << "its bytes, and only those, are freed";
    EXPECT_FALSE(QFileInfo::exists(removed.path));
    EXPECT_FALSE(removed.recipe->isDownloaded());
    for (const QString &file : keptFiles)
        EXPECT_TRUE(QFile::exists(file)) << "the other classes keep " << file.toStdString();
    for (const KTClassStorage &entry : after.classes)
        EXPECT_TRUE(entry.recipe->isDownloaded());

    // Downloading again shows that the removal also cleared the recipe's downloaded state, and it
    // restores three classes for the removal of all of them below.
    ASSERT_TRUE(download({removed.recipe})) << "the removed class downloads again";
    EXPECT_EQ(measured().classes.size(), 3);

    KTStorageUsage::removeAllClasses();
    const KTStorageReport none = measured();
    EXPECT_TRUE(none.classes.isEmpty());
    EXPECT_EQ(none.classBytes, 0);
    EXPECT_EQ(filesUnder(KTFileManager::recipesPath()), QStringList()) << "no file is left in the class folders";
    EXPECT_TRUE(KTRecipe::downloadedRecipes().isEmpty());
}

TEST_F(StorageUsage, AClassRemovedAnotherWayIsGoneFromTheNextMeasure)
{
    // Neither way goes through this process's own removal code, so its records still say
    // downloaded until the next measurement compares them with the disk.
    const struct {
        const char *way;
        std::function<void(const KTRecipe &)> remove;
    } cases[] = {
        {"folder deleted by hand", [](const KTRecipe &recipe) { ASSERT_TRUE(QDir(*recipe.filesPath()).removeRecursively()); }},
        {"command line removal", [](const KTRecipe &recipe) {
             // The command line program is a separate process working on the same data, so this
             // process is not told directly about the change.
             QProcess cli;
             cli.start(QStringLiteral(SAVORLANE_CLI), {QStringLiteral("remove"), *recipe.hrid()});
             ASSERT_TRUE(cli.waitForFinished(30000));
             EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.way);
        // Two classes are enough here: one is removed and the other shows that the measurement
        // still lists what remains.
        ASSERT_TRUE(download(downloadable.mid(0, 2)));
        ASSERT_EQ(measured().classes.size(), 2);
        const auto gone = downloadable.first();
        c.remove(*gone);
        const KTStorageReport report = measured();
        EXPECT_EQ(listedNames(report), QStringList{*downloadable.at(1)->hrid()});
        EXPECT_EQ(report.classBytes, du(*downloadable.at(1)->filesPath()));
        // The measurement has to correct the store as well as leave the class out of its report,
        // so this is checked after measuring.
        EXPECT_FALSE(KTRecipe::downloadedRecipes().contains(gone)) << "the store no longer has it downloaded";
        // Empties the disk so that the next way starts again with exactly two classes.
        KTStorageUsage::removeAllClasses();
    }
}

TEST_F(StorageUsage, ADownloadLargerThanTheFreeSpaceIsRefusedBeforeAnyByteIsWritten)
{
    const auto recipe = downloadable.first();
    const qint64 package = QFileInfo(QDir(DevServer::sampleCatalogue()).filePath(QStringLiteral("content/") + *recipe->dir()
                                                                                 + QStringLiteral("/steps.zip"))).size();
    ASSERT_GT(package, 0);
    // Room for the package once, not for its unpacking as well.
    qputenv(KTFreeSpace::kLimitVariable, QByteArray::number(package + package / 2));
    const QString partialFolder = KTServerDataManager::bgSession().partialFolder();

    // The session itself: the answer's length is known, the error says so, no file stays.
    KTDownloadSession session(partialFolder);
    KTDownloadError sessionError;
    // The starting value is not empty, so finding it empty later proves that the completion ran
    // and passed no file.
    QString sessionFile = QStringLiteral("unset");
    QUrl url = KTConfig::contentBase();
    url.setPath(url.path() + *recipe->dir() + QStringLiteral("/steps.zip"));
    const auto task = session.downloadTask(QNetworkRequest(url), [](const KTDownloadResponse &) { return QString(); },
                                           [&](const KTDownloadResponse &, const QString &file, const KTDownloadError &error) {
                                               sessionFile = file;
                                               sessionError = error;
                                           });
    task->resume();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sessionError.isError(); }, 20000));
    EXPECT_EQ(sessionError.code, KTDownloadError::NotEnoughSpace);
    EXPECT_EQ(sessionError.bytesNeeded, 2 * package);
    // Without resume data there is nothing to continue from, which fits a transfer refused before
    // any byte was written.
    EXPECT_TRUE(sessionError.resumeData.isEmpty());
    EXPECT_TRUE(sessionFile.isEmpty());

    // The queue: told once, not retried, nothing written, the class can be asked for again.
    QStringList messages;
    KTNotificationCenter::defaultCenter().addObserver(this, KTQueueObject::kRefusedNotification, nullptr,
                                                      [&](const KTNotification &note) {
                                                          messages.append(note.userInfo.value(QStringLiteral("message")).toString());
                                                      });
    // The session above has already asked for the same package, so the log is reset; otherwise the
    // count of requests below would include that one.
    server->control(QStringLiteral("reset"));
    recipe->downloadClass();
    ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle(std::chrono::seconds(30)));
    QTest::qWait(1500);  // longer than the first retry's delay
    // The second drain lets a retry that was started during the wait finish, so that its message
    // and its request would be seen by the checks below.
    ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle(std::chrono::seconds(30)));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.first().toStdString(),
              QStringLiteral("Not enough free space to download %1: needs %2, %3 available.")
                  .arg(*recipe->name(), KTFreeSpace::text(2 * package), KTFreeSpace::text(package + package / 2))
                  .toStdString());
    // One request is expected and not none, because the size is learned from the service's answer
    // and the refusal follows from it.
    EXPECT_EQ(requestsFor(*recipe->dir() + QStringLiteral("/steps.zip")), 1) << "no retry";
    EXPECT_EQ(KTServerDataManager::queueCount(KTQueueObject::ClassPackage), 0);
    EXPECT_FALSE(recipe->isDownloaded());
    // The request mark must be cleared too; if it stayed, the class would look as if it were still
    // waiting in the queue.
    EXPECT_FALSE(recipe->classRequested());
    EXPECT_EQ(QDir(partialFolder).entryList(QDir::Files), QStringList()) << "no partial file";
    // The tag file belongs to the downloads folder itself and is expected to stay, so the list
    // must hold it and nothing else.
    EXPECT_EQ(QDir(KTFileManager::downloadsPath()).entryList(QDir::Files), QStringList{QStringLiteral("CACHEDIR.TAG")});
    EXPECT_FALSE(QFileInfo::exists(*recipe->filesPath()));

    qunsetenv(KTFreeSpace::kLimitVariable);
    ASSERT_TRUE(download({recipe})) << "with room again, the same class downloads";
}

TEST_F(StorageUsage, PartialFilesAreCountedApartAndOnlyThoseOfNoRunningTransferAreRemoved)
{
    const QString partialFolder = KTServerDataManager::bgSession().partialFolder();
    QDir().mkpath(partialFolder);
    // This file belongs to no transfer and stands for what an interrupted run leaves behind.
    QFile stray(QDir(partialFolder).filePath(QStringLiteral("left-over.partial")));
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.write(QByteArray(64 * 1024, 'x'));
    // Closing writes out the buffered bytes, so the file has its full size on the disk before it
    // is measured.
    stray.close();

    // A running transfer whose answer the service holds: its partial file is made and in use.
    const auto recipe = downloadable.first();
    const QString held = QStringLiteral("/content/") + *recipe->dir() + QStringLiteral("/steps.zip");
    // The hold must be in place before the download is asked for, or the transfer could finish
    // before the test looks at its partial file.
    server->control(QStringLiteral("hold"), {{QStringLiteral("path"), held}});
    recipe->downloadClass();
    // Two files mean the stray one and the one the running transfer has just made. The main queue
    // is not drained here, because it cannot become idle while the answer is held.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QDir(partialFolder).entryList(QDir::Files).size() == 2; }, 20000));

    const KTStorageReport report = measured();
    qint64 expected = 0;
    // The files are added up one by one because measuring the folder as a whole would also count
    // the space the folder itself takes.
    for (const QString &name : QDir(partialFolder).entryList(QDir::Files))
        expected += du(QDir(partialFolder).filePath(name));
    EXPECT_EQ(report.partialBytes, expected) << "partial files are counted";
    EXPECT_TRUE(report.classes.isEmpty()) << "and not as a class";

    KTStorageUsage::removePartialFiles();
    EXPECT_FALSE(stray.exists());
    // The one file left must be that of the running transfer, since the stray one has just been
    // shown to be gone.
    EXPECT_EQ(QDir(partialFolder).entryList(QDir::Files).size(), 1) << "the running transfer keeps its file";

    // Releasing the answer lets the transfer run to its end, which shows that the clean-up did not
    // take the file from under it.
    server->control(QStringLiteral("release"));
    ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle(std::chrono::seconds(60)));
    EXPECT_TRUE(recipe->isDownloaded()) << "and finishes";
}
