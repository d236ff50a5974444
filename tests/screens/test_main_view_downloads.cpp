// The main screen with its download queue panel against the development service: class downloads
// started as the app starts them bring the panel in, its rows follow the queue, a pause resumes
// by range, a swipe cancels one download, the panel goes once the queue is empty and the
// finished classes are in My Downloads. A thumbnail the service does not have leaves its card
// blank. The open panel is saved as a picture at both sizes.
#include "MainScreenFixture.h"
#include "RemoteScreenTest.h"

#include "files/KTFileManager.h"
#include "screens/KTMainMenuViewController.h"
#include "screens/KTProgressTimerView.h"
#include "screens/KTQueueMenuCell.h"
#include "screens/KTQueueMenuViewController.h"
#include "server/KTQueueObject.h"
#include "SceneCapture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>

namespace {
using Recipes = KTMainViewController::Recipes;
using Item = KTServerDataManager::Item;

class MainScreenDownloads : public RemoteScreenTest
{
protected:
    static void SetUpTestSuite()
    {
        RemoteScreenTest::SetUpTestSuite();
        KTFileManager::initialize();
        if (KTDataManager::lastUpdated())
            return;
        // The sync the launch runs.
        KTDataManager::updateData(nullptr);
        ASSERT_TRUE(QTest::qWaitFor([] { return !KTDataManager::isSyncing(); }, 60000));
        ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle(std::chrono::seconds(30)));
        ASSERT_FALSE(KTRecipe::all().isEmpty());
    }
    void TearDown() override
    {
        server->control(QStringLiteral("release"));
        for (const auto &recipe : KTRecipe::all()) {
            if (const Item item = KTServerDataManager::queueObjectForRecipe(recipe, KTAssetKind::ClassPackage))
                KTServerDataManager::cancelQueueObject(item);
        }
        KTDispatch::runMainQueueUntilIdle(std::chrono::seconds(30));
        for (const auto &recipe : KTRecipe::all())
            recipe->removeFiles();
    }

    static QString zipFile(const KTRecipe &recipe)
    {
        return QDir(DevServer::sampleCatalogue()).filePath(QStringLiteral("content/") + *recipe.dir() + QStringLiteral("/steps.zip"));
    }
    static QString classPath(const KTRecipe &recipe) { return QStringLiteral("/content/") + *recipe.dir() + QStringLiteral("/steps.zip"); }
    // Recipes whose class package the content server has, in library order.
    static Recipes withClasses(qsizetype count)
    {
        Recipes found;
        for (const auto &recipe : KTRecipe::all()) {
            if (found.size() < count && QFile::exists(zipFile(*recipe)))
                found.append(recipe);
        }
        EXPECT_EQ(found.size(), count) << "the sample catalogue has enough classes";
        return found;
    }
    // Each class slowed down to `bytesPerSecond`, then asked for as the detail screen asks.
    static Recipes downloadClasses(qsizetype count, int bytesPerSecond)
    {
        const Recipes recipes = withClasses(count);
        for (const auto &recipe : recipes)
            server->control(QStringLiteral("rule"), {{QStringLiteral("path"), classPath(*recipe)}, {QStringLiteral("throttle"), bytesPerSecond}});
        for (const auto &recipe : recipes)
            recipe->downloadClass();
        return recipes;
    }
    static QJsonArray requestsForPath(const QString &path)
    {
        QJsonArray seen;
        for (const QJsonValue &entry : server->requests()) {
            if (entry[QStringLiteral("path")].toString() == path)
                seen.append(entry);
        }
        return seen;
    }

    // The panel the screen embeds once its first frame is on screen.
    static KTQueueMenuViewController *queuePanel(MainScreenWindow &screen)
    {
        KTQueueMenuViewController *panel = nullptr;
        const bool embedded = QTest::qWaitFor([&] {
            screen.settle();
            panel = screen.main->findChild<KTQueueMenuViewController *>();
            return panel != nullptr;
        }, 5000);
        return embedded ? panel : nullptr;
    }
    static bool rowsAre(KTQueueMenuViewController *panel, int current, int pending)
    {
        return QTest::qWaitFor([&] {
            return panel->tableView()->numberOfRowsInSection(0) == current && panel->tableView()->numberOfRowsInSection(1) == pending;
        }, 10000);
    }
    static KTQueueMenuCell *rowAt(MainScreenWindow &screen, KTQueueMenuViewController *panel, KTIndexPath path)
    {
        screen.settle();
        return qobject_cast<KTQueueMenuCell *>(panel->tableView()->cellForRowAtIndexPath(path));
    }
    // The panel at its open place, its slide over.
    static bool settledOpen(MainScreenWindow &screen, KTQueueMenuViewController *panel)
    {
        return int(panel->anchorView().frame().x()) == int(screen.main->width() - panel->width());
    }
    static bool opens(MainScreenWindow &screen, KTQueueMenuViewController *panel)
    {
        screen.main->showQueueMenu(true);
        return QTest::qWaitFor([&] { return screen.main->isQueueMenuShowing() && settledOpen(screen, panel); }, 5000);
    }
    static const char *idiomName(KTIdiom idiom) { return idiom == KTIdiom::Tablet ? "tablet" : "phone"; }
};

bool showsPicture(KTImageView *view)
{
    return view && view->isVisible() && !view->image().isNull();
}
}

TEST_F(MainScreenDownloads, AThumbnailTheServiceLacksLeavesABlankCardInTheLibrary)
{
    // Runs first: the clean-up after a class download deletes the recipe's folder, still included.
    // A recipe of neither week has no still (the sync fetches the weeks' only), so its card
    // shows the remote thumbnail, which the service does not have.
    const Recipes library = KTRecipe::all();
    const auto blank = std::find_if(library.cbegin(), library.cend(), [](const auto &recipe) { return !recipe->imageFile(); });
    ASSERT_NE(blank, library.cend());
    const int index = int(blank - library.cbegin());
    ASSERT_LT(index, 6) << "on the phone's first columns";
    const QString thumbnail = QStringLiteral("/content/") + *(*blank)->dir() + QStringLiteral("/thumbnail.jpg");
    server->control(QStringLiteral("rule"), {{QStringLiteral("path"), thumbnail}, {QStringLiteral("fail"), 100}, {QStringLiteral("status"), 404}});

    MainScreenWindow screen;
    screen.show();
    auto *menu = screen.main->findChild<KTMainMenuViewController *>();
    ASSERT_TRUE(menu);
    menu->setSelectedIndexPath(KTIndexPath{0, KTMainMenuViewController::ClassLibrary});
    screen.settle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !requestsForPath(thumbnail).isEmpty(); }, 15000));
    // The other cards of the first columns show their pictures, so the blank one is not for want of time.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        screen.settle();
        for (int other = 0; other < 6; ++other) {
            KTRecipeViewCell *card = screen.recipeCell(other);
            if (other != index && (!card || !(showsPicture(card->imageView()) || showsPicture(card->thumbnailView()))))
                return false;
        }
        return true;
    }, 20000));
    KTRecipeViewCell *card = screen.recipeCell(index);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->recipe(), *blank);
    EXPECT_FALSE(showsPicture(card->imageView()));
    EXPECT_FALSE(showsPicture(card->thumbnailView()));
    EXPECT_EQ(card->nameText(), (*blank)->name().value_or(QString()));
    screen.window.saveShot(QStringLiteral("main-library-blank-card-phone"));
}

TEST_F(MainScreenDownloads, ThreeClassesFromTheQueuePanelIntoMyDownloads)
{
    MainScreenWindow screen;
    screen.show();
    KTQueueMenuViewController *panel = queuePanel(screen);
    ASSERT_TRUE(panel) << "embedded after the first frame";
    ASSERT_FALSE(screen.main->queueMenuVisible()) << "nothing queued yet";

    QElapsedTimer sinceQueued;
    sinceQueued.start();
    const Recipes classes = downloadClasses(3, 40000);
    EXPECT_FALSE(screen.main->queueMenuVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.main->queueMenuVisible(); }, 5000));
    EXPECT_GE(sinceQueued.elapsed(), KTMainViewController::kQueuePanelDelayMs) << "the panel comes in after its delay";
    ASSERT_TRUE(rowsAre(panel, 1, 2)) << "rows " << panel->tableView()->numberOfRowsInSection(0) << " + "
                                      << panel->tableView()->numberOfRowsInSection(1);
    ASSERT_TRUE(opens(screen, panel));
    const Item first = KTServerDataManager::queueObjectAtIndex(0, KTQueueObject::ClassPackage);
    const Item swiped = KTServerDataManager::queueObjectAtIndex(1, KTQueueObject::ClassPackage);
    const Item last = KTServerDataManager::queueObjectAtIndex(2, KTQueueObject::ClassPackage);
    ASSERT_EQ(rowAt(screen, panel, {0, 0})->queueObject(), first);
    EXPECT_EQ(rowAt(screen, panel, {1, 0})->queueObject(), swiped);
    EXPECT_EQ(rowAt(screen, panel, {1, 1})->queueObject(), last);

    // The current row's ring follows its download.
    const auto ring = [&] { return rowAt(screen, panel, {0, 0})->progressTimer()->progress(); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return ring() > 0; }, 15000));
    const float earlier = ring();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ring() > earlier; }, 15000)) << "the ring advances";
    ASSERT_LT(ring(), 1.f) << "slow enough to pause midway";

    // Paused midway and resumed: the rest is asked for by range, nothing fetched twice.
    ASSERT_TRUE(screen.window.click(rowAt(screen, panel, {0, 0}), QStringLiteral("dialButton")));
    ASSERT_TRUE(first->isPaused());
    ASSERT_TRUE(screen.window.click(rowAt(screen, panel, {0, 0}), QStringLiteral("dialButton")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->isDownloading(); }, 10000)) << "status " << first->status();

    // A swipe on the first pending row cancels that download only.
    QPointer<KTQueueMenuCell> cell = rowAt(screen, panel, {1, 0});
    ASSERT_TRUE(cell);
    const QPointF from = cell->mapToScene(QPointF(cell->width() / 2, cell->height() / 2));
    QTest::mousePress(screen.window.window(), Qt::LeftButton, {}, from.toPoint());
    for (int step = 1; step <= 8; ++step) {
        QTest::qWait(8);
        QTest::mouseMove(screen.window.window(), (from - QPointF(15 * step, 0)).toPoint());
    }
    QTest::mouseRelease(screen.window.window(), Qt::LeftButton, {}, (from - QPointF(120, 0)).toPoint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return cell && cell->isShowingDelete(); }, 5000)) << "the swiped row stays";
    const QPointF deleteArea = cell->mapToScene(QPointF(cell->width() - cell->deleteWidth() / 2, cell->height() / 2));
    QTest::mouseClick(screen.window.window(), Qt::LeftButton, {}, deleteArea.toPoint());
    EXPECT_EQ(swiped->status(), KTQueueObject::Cancelled);
    EXPECT_NE(first->status(), KTQueueObject::Cancelled);
    EXPECT_NE(last->status(), KTQueueObject::Cancelled);
    ASSERT_TRUE(rowsAre(panel, 1, 1));
    EXPECT_EQ(rowAt(screen, panel, {1, 0})->queueObject(), last);

    // The two left finish; the panel goes once the queue is empty.
    ASSERT_TRUE(QTest::qWaitFor([&] { return classes[0]->isDownloaded() && classes[2]->isDownloaded(); }, 90000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.main->queueMenuVisible(); }, 5000));
    EXPECT_EQ(KTServerDataManager::queueCount(KTAssetKind::ClassPackage), 0);
    EXPECT_FALSE(classes[1]->isDownloaded());

    const QJsonArray fetches = requestsForPath(classPath(*classes[0]));
    ASSERT_EQ(fetches.size(), 2) << "the whole file, then the rest of it";
    EXPECT_TRUE(fetches[0][QStringLiteral("headers")][QStringLiteral("Range")].isNull());
    const QString range = fetches[1][QStringLiteral("headers")][QStringLiteral("Range")].toString();
    ASSERT_TRUE(range.startsWith(QLatin1String("bytes=")) && range.endsWith(QLatin1Char('-'))) << range.toStdString();
    const qint64 kept = range.mid(6).chopped(1).toLongLong();
    const qint64 size = QFileInfo(zipFile(*classes[0])).size();
    EXPECT_GT(kept, 0);
    EXPECT_EQ(fetches[1][QStringLiteral("sent")].toInteger(), size - kept) << "only the rest was sent again";
    EXPECT_GE(fetches[0][QStringLiteral("sent")].toInteger(), kept);

    // My Downloads lists the finished classes.
    auto *menu = screen.main->findChild<KTMainMenuViewController *>();
    ASSERT_TRUE(menu);
    menu->setSelectedIndexPath(KTIndexPath{0, KTMainMenuViewController::MyDownloads});
    screen.settle();
    QStringList downloaded;
    for (const auto &recipe : screen.main->downloads())
        downloaded.append(*recipe->hrid());
    downloaded.sort();
    QStringList expected{*classes[0]->hrid(), *classes[2]->hrid()};
    expected.sort();
    EXPECT_EQ(downloaded, expected);
    EXPECT_EQ(screen.recipesTable()->numberOfRowsInSection(0), 2);
}

class MainScreenQueuePicture : public MainScreenDownloads, public ::testing::WithParamInterface<KTIdiom>
{
};

TEST_P(MainScreenQueuePicture, TheOpenPanelOverTheMenuWithTheCurrentAndThePendingDownloads)
{
    MainScreenWindow screen(GetParam());
    downloadClasses(3, 30000);
    // Asked to open before the screen shows, so before its panel is embedded.
    screen.main->showQueueMenu(true);
    screen.show();
    KTQueueMenuViewController *panel = queuePanel(screen);
    ASSERT_TRUE(panel);
    ASSERT_TRUE(rowsAre(panel, 1, 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.main->isQueueMenuShowing() && settledOpen(screen, panel); }, 5000))
        << "the panel opens once embedded";
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowAt(screen, panel, {0, 0})->progressTimer()->progress() > 0.2; }, 20000));
    QTest::qWait(400);
    screen.settle();
    const QImage shot = screen.window.saveShot(QStringLiteral("main-queue-open-%1").arg(QLatin1String(idiomName(GetParam()))));
    EXPECT_EQ(shot.size(), GetParam() == KTIdiom::Tablet ? SceneWindow::kTablet : SceneWindow::kPhone);
    EXPECT_GT(pixelsUnlikeTheCorner(shot), 1000);
}

INSTANTIATE_TEST_SUITE_P(Sizes, MainScreenQueuePicture, ::testing::Values(KTIdiom::Phone, KTIdiom::Tablet),
                         [](const ::testing::TestParamInfo<KTIdiom> &info) { return std::string(info.param == KTIdiom::Tablet ? "Tablet" : "Phone"); });
