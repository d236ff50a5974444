// The download queue against the development service's sample content: the limits per kind,
// the active class package, retries, and the queue file across a restart.
#include "DevServer.h"
#include "SampleCatalogueImport.h"
#include "ZipFixtures.h"
#include "core/KTDataManager.h"
#include "model/KTRecipe.h"
#include "store/KTCoreDataStack.h"
#include "platform/KTDispatch.h"
#include "platform/KTLocalNotification.h"
#include "platform/KTNotificationCenter.h"
#include "files/KTFileManager.h"
#include "server/KTQueueObject.h"
#include "server/KTServerDataManager.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

namespace {
using Item = KTServerDataManager::Item;
using Recipes = QList<std::shared_ptr<KTRecipe>>;

// The queue item behind a recipe's request.
Item queued(const std::shared_ptr<KTAssetRequest> &request)
{
    // Gives null when there is no request or when it is of another type, so callers can compare or
    // assert on the result.
    return std::dynamic_pointer_cast<KTQueueObject>(request);
}

// The service and the imported catalogue are shared by the whole suite, since both are costly to
// set up. SetUp and TearDown give each test its own start instead: service rules cleared, a new
// queue, and no recipe files on disk.
class DownloadQueue : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        server = new DevServer();
        KTDataManager::initialize();
        KTFileManager::initialize();
        KTServerDataManager::initialize();
        ASSERT_TRUE(importSampleCatalogue());
    }
    void SetUp() override
    {
        ASSERT_TRUE(server->isRunning()) << server->errorString().toStdString();
        // Clears the holds, rules and request log of the previous test before a new queue can send
        // anything.
        server->control(QStringLiteral("reset"));
        relaunch();
        // Deleting the folder alone isn't enough: a class once asked for isn't downloaded again
        // until removeFiles has been called on its recipe.
        for (const auto &recipe : KTRecipe::all())
            recipe->removeFiles();
        QDir(KTFileManager::recipesPath()).removeRecursively();
    }
    void TearDown() override
    {
        // Held requests are let go first, as they could keep the main queue from going idle below.
        // The queue file is deleted last, so that nothing written during the shutdown reaches the
        // next test.
        server->control(QStringLiteral("release"));
        KTServerDataManager::cleanup();
        KTDispatch::runMainQueueUntilIdle(std::chrono::seconds(30));
        QFile::remove(KTServerDataManager::queueFilePath());
    }

    // A new queue, as after a restart: the old one stops and the queue file is read.
    static void relaunch()
    {
        // The queue stops before the data manager and starts after the store is open again,
        // because its items refer to recipes in that store. Recipes fetched before this call
        // belong to the old context, so tests look them up again by uuid afterwards.
        KTServerDataManager::cleanup();
        KTDataManager::cleanup();
        ASSERT_TRUE(KTCoreDataStack::setup(KTDataManager::storePath()));
        KTServerDataManager::initialize();
    }

    // Recipes of the sample catalogue, in library order, with every file on the content server.
    static Recipes recipes(qsizetype count)
    {
        Recipes found;
        for (const auto &recipe : KTRecipe::all()) {
            // A recipe counts as having content when its steps.zip exists in the sample folder.
            if (found.size() < count && QFile::exists(contentFile(*recipe, QStringLiteral("steps.zip"))))
                found.append(recipe);
        }
        // ASSERT can't be used in a function that returns a value, so a short list is reported
        // here and still returned.
        EXPECT_EQ(found.size(), count) << "the sample catalogue has enough recipes with content";
        return found;
    }
    static QString contentFile(const KTRecipe &recipe, const QString &name)
    {
        // The local original that a download is compared with. The recipe must have a dir, as the
        // optional is read without a check; the same holds for remotePath.
        return QDir(DevServer::sampleCatalogue()).filePath(QStringLiteral("content/") + *recipe.dir() + QLatin1Char('/') + name);
    }
    static QString remotePath(const KTRecipe &recipe, const QString &name)
    {
        return QStringLiteral("/content/") + *recipe.dir() + QLatin1Char('/') + name;
    }
    static void hold(const KTRecipe &recipe, const QString &name)
    {
        // A hold works on requests that arrive after it, so tests place it before they start the
        // download.
        const DevServer::Reply reply = server->control(QStringLiteral("hold"), {{QStringLiteral("path"), remotePath(recipe, name)}});
        EXPECT_EQ(reply.status, 200) << reply.body.toStdString();
    }
    static bool waitForHeld(int count)
    {
        int held = -1;
        // Polls for up to ten seconds. qWaitFor keeps the event loop running meanwhile, without
        // which the downloads under test could not send their requests. The count must match
        // exactly, so a request too many fails as well as one too few.
        const bool reached = QTest::qWaitFor([&] {
            held = server->send("GET", server->contentBase().resolved(QUrl(QStringLiteral("/_control/stats")))).json()[QStringLiteral("held")].toInt();
            return held == count;
        }, 10000);
        EXPECT_EQ(held, count) << "requests held by the service";
        return reached;
    }
    static QStringList requestedPaths()
    {
        QStringList paths;
        for (const QJsonValue &entry : server->requests()) {
            const QString path = entry[QStringLiteral("path")].toString();
            // Leaves out the /_control/ requests the tests send themselves and keeps the order in
            // which the service logged the rest.
            if (path.startsWith(QLatin1String("/content/")))
                paths.append(path);
        }
        return paths;
    }
    // Plain integers let a whole list be compared and printed at once. In these tests 3 is a
    // running item, 2 a paused one and 1 one that waits its turn.
    static QList<int> statuses(const QList<Item> &items)
    {
        QList<int> result;
        for (const Item &item : items)
            result.append(item->status());
        return result;
    }
    static bool sameFile(const QString &a, const QString &b)
    {
        const QByteArray left = ZipFixtures::readFile(a);
        // An empty or unreadable left file counts as different, so two missing files don't pass as
        // equal.
        return !left.isEmpty() && left == ZipFixtures::readFile(b);
    }

    static inline DevServer *server = nullptr;
};
}

TEST_F(DownloadQueue, SixStillsAtOnceAndPreviewsOnlyAfterTheStills)
{
    // Eight recipes ask for stills and two for previews. Holding the stills stops the transfers
    // midway, so the statuses can be read without a race.
    const Recipes all = recipes(10);
    for (const auto &recipe : all)
        hold(*recipe, QStringLiteral("beauty.jpg"));
    int imageNotes = 0, loopNotes = 0, classNotes = 0;
    // The observers capture local counters by reference, so they have to be removed before the
    // test returns.
    auto &center = KTNotificationCenter::defaultCenter();
    center.addObserver(this, QStringLiteral("onRecipeImageDownload"), nullptr, [&](const KTNotification &) { ++imageNotes; });
    center.addObserver(this, QStringLiteral("onRecipeLoopDownload"), nullptr, [&](const KTNotification &) { ++loopNotes; });
    center.addObserver(this, QStringLiteral("onClassesQueueUpdate"), nullptr, [&](const KTNotification &) { ++classNotes; });

    QList<Item> stills, previews;
    for (const auto &recipe : all.mid(0, 8)) {
        recipe->downloadImageAssets();
        stills.append(queued(recipe->assetRequest()));
    }
    for (const auto &recipe : all.mid(8)) {
        recipe->downloadVideoAssets();
        previews.append(queued(recipe->assetRequest()));
    }
    // Six run at once, so the seventh and eighth still wait.
    EXPECT_EQ(statuses(stills), (QList<int>{3, 3, 3, 3, 3, 3, 1, 1}));
    EXPECT_EQ(statuses(previews), (QList<int>{1, 1})) << "previews wait while any still is queued";
    EXPECT_EQ(KTServerDataManager::queueCount(), 10);
    EXPECT_EQ(KTServerDataManager::queueCount(KTQueueObject::Image), 8);
    // The service's own count confirms that the six items marked as running did send their
    // requests, and that no more than six were sent.
    EXPECT_TRUE(waitForHeld(6));

    // Asks for the same still by two routes, through the recipe and straight through the queue.
    all.first()->downloadImageAssets();
    KTServerDataManager::downloadRecipe(all.first(), KTQueueObject::Image);
    EXPECT_EQ(KTServerDataManager::queueCount(), 10) << "the same recipe and kind again is the same item";
    EXPECT_EQ(KTServerDataManager::queueObjectForRecipe(all.first(), KTQueueObject::Image), stills.first());

    server->control(QStringLiteral("release"));
    ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle(std::chrono::seconds(60)));
    EXPECT_EQ(KTServerDataManager::queueCount(), 0);
    EXPECT_EQ(imageNotes, 8);
    EXPECT_EQ(loopNotes, 2);
    EXPECT_EQ(classNotes, 0) << "only class items announce queue changes";
    for (const auto &recipe : all.mid(0, 8))
        EXPECT_TRUE(sameFile(*recipe->imageFile(), contentFile(*recipe, QStringLiteral("beauty.jpg")))) << recipe->hrid()->toStdString();
    for (const auto &recipe : all.mid(8))
        EXPECT_TRUE(sameFile(*recipe->loopFile(), contentFile(*recipe, QStringLiteral("loop.mov")))) << recipe->hrid()->toStdString();
    const QStringList paths = requestedPaths();
    // Looks for the first preview in the log and counts the stills after it. Without a preview the
    // range would be empty and the count 0, but the loop notes and files checked above rule that
    // out.
    const auto firstLoop = std::find_if(paths.begin(), paths.end(), [](const QString &path) { return path.endsWith(QLatin1String("loop.mov")); });
    EXPECT_EQ(std::count_if(firstLoop, paths.end(), [](const QString &path) { return path.endsWith(QLatin1String("beauty.jpg")); }), 0)
        << "no still was asked for after the first preview";
    // QDir::Files lists no folders, so a subfolder such as partial doesn't affect this check.
    EXPECT_EQ(QDir(KTFileManager::downloadsPath()).entryList(QDir::Files), QStringList{QStringLiteral("CACHEDIR.TAG")})
        << "temporary files are deleted; the backup tag stays";
    center.removeObserver(this);
}

TEST_F(DownloadQueue, AssetsFollowEachOtherAndFilesOnDiskAreNotAskedFor)
{
    const auto recipe = recipes(1).first();
    // A single call asks for both the still and the preview. The recipe has one asset request at a
    // time, so the preview can't start until the still is done.
    recipe->downloadAssets();
    ASSERT_TRUE(recipe->assetRequest());
    EXPECT_EQ(recipe->assetRequest()->asset(), KTQueueObject::Image) << "one request at a time: the still first";
    ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle(std::chrono::seconds(30)));
    EXPECT_TRUE(QFile::exists(*recipe->filesPath() + QStringLiteral("/beauty.jpg")));
    EXPECT_TRUE(QFile::exists(*recipe->filesPath() + QStringLiteral("/loop.mov"))) << "the preview followed the still";

    // Empties the request log, so that whatever it holds afterwards comes from the second call.
    server->control(QStringLiteral("reset"));
    recipe->downloadAssets();
    EXPECT_FALSE(recipe->assetRequest()) << "both files are there";
    EXPECT_TRUE(requestedPaths().isEmpty());
}

TEST_F(DownloadQueue, OneClassPackageAtATimeAndResumeOnAQueuedOnePausesTheActiveOne)
{
    const Recipes two = recipes(2);
    // The hold keeps the first package running while the second is queued; otherwise it could
    // finish before the statuses are compared.
    hold(*two[0], QStringLiteral("steps.zip"));
    int queueNotes = 0;
    KTNotificationCenter::defaultCenter().addObserver(this, QStringLiteral("onClassesQueueUpdate"), nullptr,
                                                      [&](const KTNotification &) { ++queueNotes; });
    two[0]->downloadClass();
    two[1]->downloadClass();
    two[1]->downloadClass();
    const Item first = queued(two[0]->classRequest()), second = queued(two[1]->classRequest());
    EXPECT_EQ(KTServerDataManager::active(), first);
    EXPECT_EQ(statuses({first, second}), (QList<int>{3, 1}));
    EXPECT_GT(queueNotes, 0);
    ASSERT_TRUE(waitForHeld(1));

    // Placed before the switch, so that the second package is caught as well and both states can
    // be read in peace.
    hold(*two[1], QStringLiteral("steps.zip"));
    // With an argument active() chooses the running package, and without one it reads it. The
    // package that was running becomes paused (2), not queued (1).
    KTServerDataManager::active(second);
    EXPECT_EQ(statuses({first, second}), (QList<int>{2, 3}));
    EXPECT_EQ(KTServerDataManager::queueObjectAtIndex(0, KTQueueObject::ClassPackage), second) << "the active item leads";
    EXPECT_TRUE(waitForHeld(2)) << "the paused transfer's request stays parked on the service beside the new one";

    // Once released, both packages must finish without another call: the paused one is picked up
    // again after the active one.
    server->control(QStringLiteral("release"));
    ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle(std::chrono::seconds(60)));
    for (const auto &recipe : two) {
        EXPECT_TRUE(recipe->isDownloaded()) << recipe->hrid()->toStdString();
        EXPECT_TRUE(QFile::exists(*recipe->filesPath() + QStringLiteral("/steps/01_still.jpg")));
    }
    EXPECT_FALSE(KTServerDataManager::active()) << "no class is left to be active";

    two[0]->downloadClass();
    EXPECT_EQ(KTServerDataManager::queueCount(), 0) << "a class already asked for is not asked for twice";
    // Removing the files also clears the mark that the class was asked for, which is why the same
    // call now adds an item.
    two[0]->removeFiles();
    two[0]->downloadClass();
    EXPECT_EQ(KTServerDataManager::queueCount(), 1) << "a removed class can be downloaded again";
    ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle(std::chrono::seconds(60)));
    EXPECT_TRUE(two[0]->isDownloaded());
    KTNotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(DownloadQueue, AClassFinishedInTheBackgroundIsAnnounced)
{
    // The banner notification this test listens for is the route taken without a session bus, so
    // with one there would be nothing to count.
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "a session bus shows the announcement on the desktop instead";
    const auto recipe = recipes(1).first();
    QStringList banners;
    KTNotificationCenter::defaultCenter().addObserver(this, QStringLiteral("KTInAppBanner"), nullptr, [&](const KTNotification &note) {
        banners.append(note.userInfo.value(QStringLiteral("text")).toString());
    });
    // The same download runs in the foreground and then in the background. One banner in total,
    // together with the two completed downloads, shows that the announcement depends on the state
    // of the application.
    for (const bool background : {false, true}) {
        recipe->removeFiles();
        KTLocalNotification::setApplicationInBackground(background);
        recipe->downloadClass();
        ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle(std::chrono::seconds(60)));
        EXPECT_TRUE(recipe->isDownloaded());
    }
    // The flag outlives this test, so it is put back before the checks.
    KTLocalNotification::setApplicationInBackground(false);
    EXPECT_EQ(banners, QStringList{*recipe->name() + QStringLiteral(" Download Complete!")}) << "only in the background";
    KTNotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(DownloadQueue, FailedTransfersAreRetriedThenLeftQueued)
{
    const auto recipe = recipes(1).first();
    const QString path = remotePath(*recipe, QStringLiteral("beauty.jpg"));
    struct Case {
        const char *name;
        QJsonObject rule;
        int requests;
        bool arrives;
    };
    // The rule makes the first "fail" requests answer with the given status. Two failures
    // therefore need 3 requests and one needs 2, while nine are more than the queue will try: it
    // gives up after 5.
    const Case cases[] = {
        {"two 404s, then the file", {{QStringLiteral("fail"), 2}, {QStringLiteral("status"), 404}}, 3, true},
        {"a 500", {{QStringLiteral("fail"), 1}, {QStringLiteral("status"), 500}}, 2, true},
        {"every try fails", {{QStringLiteral("fail"), 9}, {QStringLiteral("status"), 500}}, 5, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The still of the previous case has to go, or the queue would find the file on disk and
        // send no request.
        recipe->removeFiles();
        if (recipe->imageFile())
            QFile::remove(*recipe->imageFile());
        // Starts each case with an empty log, so that the count below covers this case alone.
        server->control(QStringLiteral("reset"));
        QJsonObject rule = c.rule;
        rule.insert(QStringLiteral("path"), path);
        server->control(QStringLiteral("rule"), rule);
        recipe->downloadImageAssets();
        // The item is kept because the last case needs it after the queue has given up.
        const Item item = queued(recipe->assetRequest());
        ASSERT_TRUE(item);
        ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle(std::chrono::seconds(30)));
        EXPECT_EQ(requestedPaths().count(path), c.requests);
        EXPECT_EQ(QFile::exists(*recipe->filesPath() + QStringLiteral("/beauty.jpg")), c.arrives);
        if (c.arrives)
            continue;
        // Giving up puts the item back to waiting with its attempts at zero, so a later resume has
        // the full number of tries again.
        EXPECT_EQ(item->status(), KTQueueObject::Queued);
        EXPECT_EQ(item->attempts(), 0u);
        EXPECT_EQ(KTServerDataManager::queueCount(), 1) << "the item stays in the queue";
        // Lifts the failing rule; without this the resumed item would meet the remaining failures.
        server->control(QStringLiteral("reset"));
        item->resume();
        ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle(std::chrono::seconds(30)));
        EXPECT_TRUE(QFile::exists(*recipe->filesPath() + QStringLiteral("/beauty.jpg"))) << "a later resume starts afresh";
    }
}

TEST_F(DownloadQueue, PauseKeepsWhatArrivedAndResumeFetchesTheRest)
{
    const auto recipe = recipes(1).first();
    const QString path = remotePath(*recipe, QStringLiteral("steps.zip"));
    const qint64 size = QFileInfo(contentFile(*recipe, QStringLiteral("steps.zip"))).size();
    // Slows the transfer, so that there is time to pause it between a fifth and the end.
    server->control(QStringLiteral("rule"), {{QStringLiteral("path"), path}, {QStringLiteral("throttle"), 40000}});
    recipe->downloadClass();
    const Item item = queued(recipe->classRequest());
    ASSERT_TRUE(QTest::qWaitFor([&] { return item->progress() && item->progress()->fractionCompleted() > 0.2; }, 10000));
    item->pause();
    EXPECT_TRUE(item->isPaused());
    // The resume data isn't expected at the moment of pausing but once the main queue has run.
    ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle(std::chrono::seconds(10)));
    EXPECT_TRUE(item->hasResumeData());

    // Removes the throttle and empties the log, so the single entry expected below is the
    // continuation.
    server->control(QStringLiteral("reset"));
    item->resume();
    ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle(std::chrono::seconds(30)));
    EXPECT_TRUE(recipe->isDownloaded());
    const QJsonArray log = server->requests();
    ASSERT_EQ(log.size(), 1);
    const QJsonObject headers = log.first()[QStringLiteral("headers")].toObject();
    const QString range = headers.value(QStringLiteral("Range")).toString();
    EXPECT_TRUE(range.startsWith(QLatin1String("bytes="))) << "the continuation asks only for the rest";
    // Skips the 6 characters of "bytes=" and takes the number before the hyphen, so "bytes=50000-"
    // gives 50000. The pause came after more than 0.2 of the file, so the start must lie beyond
    // size / 5; for a file of 200000 bytes that is 40000.
    EXPECT_GT(range.mid(6).section(QLatin1Char('-'), 0, 0).toLongLong(), size / 5);
}

TEST_F(DownloadQueue, TheQueueFileCarriesTheQueueToTheNextLaunch)
{
    const Recipes three = recipes(3);
    // All three are held so that none can finish and leave the queue before it is written to disk.
    hold(*three[0], QStringLiteral("beauty.jpg"));
    hold(*three[1], QStringLiteral("steps.zip"));
    hold(*three[2], QStringLiteral("steps.zip"));
    three[0]->downloadImageAssets();
    three[1]->downloadClass();
    three[2]->downloadClass();
    // Two, not three: the still and the first package run, while the second package waits because
    // one class is transferred at a time.
    ASSERT_TRUE(waitForHeld(2));
    // Going to the background is what makes the queue write its file, so the notification is
    // posted by hand.
    KTNotificationCenter::defaultCenter().post(QStringLiteral("UIApplicationDidEnterBackgroundNotification"));
    ASSERT_TRUE(QFile::exists(KTServerDataManager::queueFilePath()));
    // The uuids are copied as text because the recipes themselves belong to the store that
    // relaunch closes.
    QStringList uuids;
    for (const auto &recipe : three)
        uuids.append(*recipe->uuid());
    // Written as hrid and asset kind, where 1 is the still and 3 the class package. They were
    // asked for as still, package, package; the first package became active and so moved ahead of
    // the still.
    const QStringList expectedOrder{*three[1]->hrid() + QStringLiteral(":3"), *three[0]->hrid() + QStringLiteral(":1"),
                                    *three[2]->hrid() + QStringLiteral(":3")};

    // Lifts the holds before the relaunch, so that the restored items can finish.
    server->control(QStringLiteral("reset"));
    relaunch();
    EXPECT_FALSE(QFile::exists(KTServerDataManager::queueFilePath())) << "a launch consumes the file";
    ASSERT_EQ(KTServerDataManager::queueCount(), 3);
    QStringList order;
    for (int index = 0; index < 3; ++index) {
        const Item item = KTServerDataManager::queueObjectAtIndex(index);
        order.append(*item->recipe()->hrid() + QLatin1Char(':') + QString::number(static_cast<int>(item->asset())));
    }
    EXPECT_EQ(order, expectedOrder) << "in queue order, with the first class package made active and moved to the front";
    EXPECT_EQ(KTServerDataManager::active()->recipe()->uuid(), uuids[1]);

    ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle(std::chrono::seconds(60)));
    EXPECT_EQ(KTServerDataManager::queueCount(), 0);
    EXPECT_TRUE(KTRecipe::byUuid(uuids[0])->imageFile()) << "restored items still hand their files to the recipe";
    EXPECT_TRUE(KTRecipe::byUuid(uuids[1])->isDownloaded());
    EXPECT_TRUE(KTRecipe::byUuid(uuids[2])->isDownloaded());
}

TEST_F(DownloadQueue, AMissingOrDamagedQueueFileGivesAnEmptyQueue)
{
    // An empty file, plain text and a single byte each have to give an empty queue instead of a
    // failed launch.
    for (const QByteArray &contents : {QByteArray(), QByteArray("not a queue"), QByteArray(1, '\xa1')}) {
        QFile file(KTServerDataManager::queueFilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
        file.close();
        relaunch();
        EXPECT_EQ(KTServerDataManager::queueCount(), 0);
        // An unreadable file is consumed too, so it can't trouble the next launch.
        EXPECT_FALSE(QFile::exists(KTServerDataManager::queueFilePath()));
    }
    // The loop has left no file behind, so this relaunch covers the missing one.
    relaunch();
    EXPECT_EQ(KTServerDataManager::queueCount(), 0);
}

TEST_F(DownloadQueue, RequestAndTemporaryFileFollowTheAssetKindAndStayInTheirPlaces)
{
    const auto recipe = recipes(1).first();
    const QString folder = server->contentBase().toString() + *recipe->dir() + QLatin1Char('/');
    const QString downloads = KTFileManager::downloadsPath() + QLatin1Char('/');
    // Kind 7 is none of the three kinds in use. It gets no request, and its temporary path is the
    // bare hrid with no suffix.
    const struct {
        KTAssetKind asset;
        const char *file;
        const char *type;
        const char *suffix;
    } cases[] = {
        {KTQueueObject::Image, "beauty.jpg", "image/jpeg", "_beauty.jpg"},
        {KTQueueObject::Loop, "loop.mov", "video/quicktime", "_loop.mov"},
        {KTQueueObject::ClassPackage, "steps.zip", "application/zip", "_steps.zip"},
        {KTAssetKind{7}, nullptr, nullptr, ""},
    };
    for (const auto &c : cases) {
        const Item item = KTQueueObject::initWithRecipe(recipe, c.asset);
        EXPECT_EQ(item->temporaryFilePath(), downloads + *recipe->hrid() + QLatin1String(c.suffix));
        if (!c.file) {
            EXPECT_FALSE(item->request()) << "no request for an unknown kind";
            continue;
        }
        ASSERT_TRUE(item->request());
        EXPECT_EQ(item->request()->url.toString(), folder + QLatin1String(c.file));
        EXPECT_EQ(item->request()->networkRequest().rawHeader("Accept"), QByteArray(c.type));
        EXPECT_EQ(item->request()->networkRequest().rawHeader("Content-Type"), QByteArray(c.type));
        // An encoded item must come back with the same recipe object, kind and request, as the
        // queue file relies on this when a launch restores it.
        const auto restored = KTQueueObject::decode(item->encode());
        ASSERT_TRUE(restored);
        EXPECT_EQ(restored->recipe(), recipe);
        EXPECT_EQ(restored->asset(), c.asset);
        EXPECT_EQ(restored->request(), item->request());
    }

    // An hrid from the server cannot turn into a query, or a file outside the downloads folder.
    const auto odd = KTRecipe::importFromDictionary({{QStringLiteral("uuid"), QStringLiteral("odd-0000-recipe")},
                                                     {QStringLiteral("id"), QStringLiteral("odd-dish?x=1#top")}},
                                                    KTDefaultContext());
    // Put into the address unescaped, "?x=1" would become the query and "#top" the fragment, and
    // the path would no longer end in "/beauty.jpg".
    const Item item = KTQueueObject::initWithRecipe(odd, KTQueueObject::Image);
    ASSERT_TRUE(item->request());
    EXPECT_EQ(item->request()->url.query(), QString());
    EXPECT_EQ(item->request()->url.fragment(), QString());
    EXPECT_TRUE(item->request()->url.path().endsWith(QLatin1String("/beauty.jpg")));
    const auto escaping = KTRecipe::importFromDictionary({{QStringLiteral("uuid"), QStringLiteral("escaping-0000-recipe")},
                                                          {QStringLiteral("id"), QStringLiteral("../../escape")}},
                                                         KTDefaultContext());
    for (const auto &hostile : {odd, escaping}) {
        const QFileInfo temporary(KTQueueObject::initWithRecipe(hostile, KTQueueObject::ClassPackage)->temporaryFilePath());
        // absolutePath drops the file name and cleanPath resolves any "..", so what is compared is
        // the folder the file would really land in. With "../../escape" taken literally, that
        // would be a folder above downloads.
        EXPECT_EQ(QDir::cleanPath(temporary.absolutePath()) + QLatin1Char('/'), downloads) << temporary.filePath().toStdString();
        // Both recipes are deleted from the shared store, so that later tests don't meet them in
        // KTRecipe::all().
        KTDefaultContext().deleteObject(hostile);
    }
}

TEST_F(DownloadQueue, CancelLeavesNothingBehindAndTheNextClassStarts)
{
    const Recipes two = recipes(2);
    // The throttle keeps the first package unfinished long enough to be cancelled midway.
    server->control(QStringLiteral("rule"), {{QStringLiteral("path"), remotePath(*two[0], QStringLiteral("steps.zip"))},
                                             {QStringLiteral("throttle"), 20000}});
    two[0]->downloadClass();
    two[1]->downloadClass();
    const Item cancelled = queued(two[0]->classRequest());
    // Waits until some bytes have arrived, so that there is a partial transfer to clean up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cancelled->progress() && cancelled->progress()->fractionCompleted() > 0; }, 10000));
    two[0]->cancelDownloadClass();
    EXPECT_EQ(cancelled->status(), KTQueueObject::Paused) << "leaving as the active item pauses it, as the next one takes over";
    EXPECT_FALSE(two[0]->classRequest());
    // Checked before the main queue runs again, so the next package must take over within the
    // cancel call itself.
    EXPECT_EQ(KTServerDataManager::active(), queued(two[1]->classRequest())) << "the next class package becomes active";
    ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle(std::chrono::seconds(30)));
    EXPECT_FALSE(two[0]->isDownloaded());
    EXPECT_TRUE(two[1]->isDownloaded());
    EXPECT_EQ(KTServerDataManager::queueCount(), 0);
    EXPECT_TRUE(QDir(KTFileManager::downloadsPath() + QStringLiteral("/partial")).entryList(QDir::Files).isEmpty())
        << "the cancelled transfer's partial file is gone";
}
