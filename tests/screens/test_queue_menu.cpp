// The download queue panel against the development service's content: its rows follow the class
// queue, progress reaches only the row still showing that download, a swipe cancels one download,
// and the dial draws and drives its download.
#include "RemoteScreenTest.h"
#include "SampleCatalogueImport.h"
#include "SideMenuHost.h"

#include "files/KTFileManager.h"
#include "model/KTRecipe.h"
#include "platform/KTNotificationCenter.h"
#include "presentation/KTStoryboard.h"
#include "presentation/KTTheme.h"
#include "screens/KTProgressTimerView.h"
#include "screens/KTQueueMenuCell.h"
#include "server/KTQueueObject.h"
#include "store/KTCoreDataStack.h"

#include <QDir>
#include <QPointer>
#include <QFile>
#include <QtMath>

#include <thread>

namespace {
using Item = KTServerDataManager::Item;
using Recipes = QList<std::shared_ptr<KTRecipe>>;

// Posts a download's progress as its transfer does: from a thread of its own.
void postProgressFromAnotherThread(const Item &item, double fraction)
{
    // The join makes it safe to capture the arguments by reference and means the post has returned
    // when the caller goes on. The dial's redraw may still be waiting for the main thread then,
    // which the tests below rely on.
    std::thread download([&] {
        KTNotificationCenter::defaultCenter().post(QStringLiteral("onQueueObjectProgress"), item.get(),
                                                   {{QStringLiteral("fractionCompleted"), fraction}});
    });
    download.join();
}

// Imports the catalogue once, then gives each test a fresh queue over the same stored recipes.
// Tests queue classes whose transfers the service holds or throttles, so the queue stays still
// long enough to be checked.
class QueueMenu : public RemoteScreenTest
{
protected:
    static void SetUpTestSuite()
    {
        RemoteScreenTest::SetUpTestSuite();
        KTFileManager::initialize();
        // Once for every suite of the binary: a second check finds nothing new.
        static bool imported = false;
        // The flag stays false after a failed import, so the next suite tries again instead of
        // running without recipes.
        if (imported)
            return;
        imported = importSampleCatalogue();
        ASSERT_TRUE(imported);
    }
    void SetUp() override
    {
        RemoteScreenTest::SetUp();
        relaunch();
    }
    void TearDown() override
    {
        // The order matters: held transfers are let go, the queue is shut down and its main-thread
        // work drained before the queue file and the downloaded files are deleted. Otherwise work
        // still under way could meet missing files or leave new ones to the next test.
        server->control(QStringLiteral("release"));
        KTServerDataManager::cleanup();
        KTDispatch::runMainQueueUntilIdle(std::chrono::seconds(30));
        QFile::remove(KTServerDataManager::queueFilePath());
        for (const auto &recipe : KTRecipe::all())
            recipe->removeFiles();
    }

    // A queue and records of their own, as after a restart.
    static void relaunch()
    {
        // Both managers let go of the old state before the store is opened again. It is the same
        // path, so the recipes imported once for the binary are still there.
        KTServerDataManager::cleanup();
        KTDataManager::cleanup();
        ASSERT_TRUE(KTCoreDataStack::setup(KTDataManager::storePath()));
        KTServerDataManager::initialize();
    }

    // Recipes whose class package is on the content server, in library order.
    static Recipes withClasses(qsizetype count)
    {
        // Looks for the packages on disk, not through the service. With too few of them the
        // expectation fails but the shorter list is still returned, so callers that index into it
        // depend on the catalogue having enough.
        Recipes found;
        for (const auto &recipe : KTRecipe::all()) {
            const QString zip = QDir(DevServer::sampleCatalogue()).filePath(QStringLiteral("content/") + *recipe->dir() + QStringLiteral("/steps.zip"));
            if (found.size() < count && QFile::exists(zip))
                found.append(recipe);
        }
        EXPECT_EQ(found.size(), count) << "the sample catalogue has enough classes";
        return found;
    }
    // The address path as the service's rules match it, with a leading slash, unlike the disk path
    // used in withClasses.
    static QString classPath(const KTRecipe &recipe) { return QStringLiteral("/content/") + *recipe.dir() + QStringLiteral("/steps.zip"); }
    // Queues the classes; their transfers wait on the service until released, the first one
    // (the download in progress) throttled instead when asked.
    static Recipes queueClasses(qsizetype count, int firstBytesPerSecond = 0)
    {
        // All rules are set before the first download starts; a transfer begun earlier could
        // finish before its hold took effect. With the default rate of 0 the first class is held
        // too, so its progress stays at 0.
        const Recipes recipes = withClasses(count);
        for (qsizetype index = 0; index < recipes.size(); ++index) {
            const QString path = classPath(*recipes[index]);
            if (index == 0 && firstBytesPerSecond > 0)
                server->control(QStringLiteral("rule"), {{QStringLiteral("path"), path}, {QStringLiteral("throttle"), firstBytesPerSecond}});
            else
                server->control(QStringLiteral("hold"), {{QStringLiteral("path"), path}});
        }
        for (const auto &recipe : recipes)
            recipe->downloadClass();
        return recipes;
    }
    static KTQueueMenuCell *rowAt(SideMenus &f, KTIndexPath indexPath)
    {
        // Grabbing the window forces a frame, so the table has laid out its cells before one is
        // asked for. The result is null when the row has no cell of this type.
        f.scenes.window()->grabWindow();
        return qobject_cast<KTQueueMenuCell *>(f.queue->tableView()->cellForRowAtIndexPath(indexPath));
    }
    static bool rowsAre(SideMenus &f, int current, int pending)
    {
        // Both counts must match in the same poll, since rows can move from one section to the
        // other while the queue changes. Gives false after 5 s.
        return QTest::qWaitFor([&] {
            return f.queue->tableView()->numberOfRowsInSection(0) == current
                && f.queue->tableView()->numberOfRowsInSection(1) == pending;
        }, 5000);
    }
    // The x at which the open panel rests against the window's right edge: a 400 wide window and a
    // 300 wide panel give 100.
    static int openX(const SideMenus &f) { return f.windowSize.width() - int(f.queue->width()); }
};

// The parameter is the number of classes in the queue when the rows are checked.
class QueueRows : public QueueMenu, public ::testing::WithParamInterface<int>
{
};

TEST_P(QueueRows, TheDownloadInProgressOnTopAndTheWaitingOnesBelow)
{
    const int queued = GetParam();
    // An empty queue is reached as the app reaches it: its last download goes.
    const Recipes recipes = queueClasses(std::max(queued, 1));
    SideMenus f(SceneWindow::kPhone);
    ASSERT_TRUE(f.isReady());
    if (queued == 0) {
        ASSERT_TRUE(rowsAre(f, 1, 0));
        KTServerDataManager::queueObjectAtIndex(0, KTQueueObject::ClassPackage)->cancel();
    }
    // One download is in progress and the rest wait: 4 queued give 3 pending, while 1 and 0 both
    // give none.
    const int pending = std::max(queued - 1, 0);
    ASSERT_TRUE(rowsAre(f, queued > 0 ? 1 : 0, pending)) << "rows " << f.queue->tableView()->numberOfRowsInSection(0)
                                                         << " + " << f.queue->tableView()->numberOfRowsInSection(1);
    // Comparing whole lists checks the number of requests as well as their value: exactly one
    // "hide" for the emptied queue and no request at all otherwise.
    EXPECT_EQ(f.recorder.queueMenuRequests, queued == 0 ? QList<bool>{false} : QList<bool>{})
        << "only an empty queue asks the host to hide the panel";
    for (int index = 0; index < queued; ++index) {
        // Queue index 0 is the single row of section 0 and the others shift down by one in section
        // 1, so index 3 is row 2 there.
        const KTIndexPath path = index == 0 ? KTIndexPath{0, 0} : KTIndexPath{1, index - 1};
        KTQueueMenuCell *cell = rowAt(f, path);
        ASSERT_TRUE(cell) << index;
        EXPECT_EQ(cell->queueObject(), KTServerDataManager::queueObjectAtIndex(index, KTQueueObject::ClassPackage));
        EXPECT_EQ(cell->queueObject()->recipe(), recipes[index]);
        EXPECT_EQ(cell->title(), recipes[index]->name().value_or(QString()));
        ASSERT_TRUE(cell->progressTimer());
        // An exact comparison works because queueClasses was given no rate, so the first transfer
        // is held like the others.
        EXPECT_EQ(cell->progressTimer()->progress(), 0.f) << "nothing has arrived yet";
        EXPECT_EQ(cell->progressTimer()->buttonImage(), index == 0 ? KTProgressTimerView::kPauseImage : KTProgressTimerView::kRestartImage);
    }
    if (queued > 0) {
        EXPECT_EQ(f.queue->tableView()->titleForHeaderInSection(0), QStringLiteral("Current Download"));
        EXPECT_EQ(f.queue->tableView()->heightForHeaderInSection(0), 80);
    }
    if (queued > 1) {
        EXPECT_EQ(f.queue->tableView()->titleForHeaderInSection(1), QStringLiteral("Pending Downloads"));
    }
}

// Test names may hold only letters, digits and underscores; 4 becomes "4Classes".
INSTANTIATE_TEST_SUITE_P(Queued, QueueRows, ::testing::Values(0, 1, 4),
                         [](const ::testing::TestParamInfo<int> &info) { return QStringLiteral("%1Classes").arg(info.param).toStdString(); });

TEST_F(QueueMenu, ProgressFromTheDownloadThreadReachesOnlyARowStillShowingThatDownload)
{
    queueClasses(1);
    SideMenus f(SceneWindow::kPhone);
    ASSERT_TRUE(f.isReady());
    ASSERT_TRUE(rowsAre(f, 1, 0));
    // The queue does not change here, so the row keeps its cell.
    QPointer<KTQueueMenuCell> cell = rowAt(f, {0, 0});
    ASSERT_TRUE(cell && cell->progressTimer());
    QPointer<KTProgressTimerView> dial = cell->progressTimer();
    const Item shown = cell->queueObject();
    // The second recipe, while the queue holds the first. This object is never added to the queue,
    // so showing it in a row leaves the table as it is.
    const Item other = KTQueueObject::initWithRecipe(withClasses(2).last(), KTQueueObject::ClassPackage);

    postProgressFromAnotherThread(shown, 0.6);
    ASSERT_TRUE(QTest::qWaitFor([&] { return qFuzzyCompare(dial->progress(), 0.6f); }, 2000)) << "drawn on the main thread";

    // No events are processed between this post and the row's change of download, so the 0.8 is
    // still on its way when the row stops showing its sender.
    postProgressFromAnotherThread(shown, 0.8);
    cell->setQueueObject(other);
    QTest::qWait(50);
    EXPECT_EQ(dial->progress(), 0.f) << "the earlier download's progress was dropped on its way";
    // The stale 0.9 is posted ahead of the valid 0.3. The extra 50 ms after 0.3 is drawn would
    // reveal a stale value that arrived late.
    postProgressFromAnotherThread(shown, 0.9);
    postProgressFromAnotherThread(other, 0.3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return qFuzzyCompare(dial->progress(), 0.3f); }, 2000));
    QTest::qWait(50);
    EXPECT_FLOAT_EQ(dial->progress(), 0.3f);

    // A row that goes while its download's progress is on the way is not touched.
    auto *gone = new KTQueueMenuCell;
    // The dial is the row's child, so deleting the row takes both away while the 0.5 is still
    // undelivered. The row on screen shows the same download, and its dial reaching 0.5 proves
    // that the delivery did happen.
    gone->setProgressTimer(new KTProgressTimerView(gone));
    gone->setQueueObject(other);
    postProgressFromAnotherThread(other, 0.5);
    delete gone;
    QTest::qWait(100);
    EXPECT_FLOAT_EQ(dial->progress(), 0.5f) << "the row on screen that shows it still hears of it";
}

TEST_F(QueueMenu, SwipingARowAwayCancelsThatDownloadOnly)
{
    const Recipes recipes = queueClasses(3);
    SideMenus f(SceneWindow::kPhone);
    ASSERT_TRUE(f.isReady());
    ASSERT_TRUE(rowsAre(f, 1, 2));
    // The panel has to be open and at rest, because the mouse positions below are worked out from
    // where the row is at that moment.
    f.queue->showMenu(true);
    ASSERT_TRUE(SideMenus::settles(f.queue, openX(f)));
    const Item active = KTServerDataManager::queueObjectAtIndex(0, KTQueueObject::ClassPackage);
    const Item swiped = KTServerDataManager::queueObjectAtIndex(1, KTQueueObject::ClassPackage);
    const Item kept = KTServerDataManager::queueObjectAtIndex(2, KTQueueObject::ClassPackage);
    QPointer<KTQueueMenuCell> cell = rowAt(f, {1, 0});
    ASSERT_TRUE(cell);
    ASSERT_EQ(cell->queueObject(), swiped);

    const QPointF from = cell->mapToScene(QPointF(cell->width() / 2, cell->height() / 2));
    QTest::mousePress(f.scenes.window(), Qt::LeftButton, {}, from.toPoint());
    // Eight moves of 15 pixels drag the row 120 pixels to the left, in small steps with pauses so
    // that it arrives as a drag and not as one jump. The release is at the same 120.
    for (int step = 1; step <= 8; ++step) {
        QTest::qWait(8);
        QTest::mouseMove(f.scenes.window(), (from - QPointF(15 * step, 0)).toPoint());
    }
    QTest::mouseRelease(f.scenes.window(), Qt::LeftButton, {}, (from - QPointF(120, 0)).toPoint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return cell->isShowingDelete(); }, 2000));
    EXPECT_EQ(KTServerDataManager::queueCount(KTQueueObject::ClassPackage), 3) << "a swipe alone cancels nothing";

    // The middle of the delete area at the row's right end: a 300 wide row with an 80 wide area is
    // clicked at x 260.
    const QPointF deleteArea = cell->mapToScene(QPointF(cell->width() - cell->deleteWidth() / 2, cell->height() / 2));
    QTest::mouseClick(f.scenes.window(), Qt::LeftButton, {}, deleteArea.toPoint());
    // The states and the queue's count are read straight after the click, so cancelling must take
    // effect at once; the table may follow later, hence the wait in rowsAre.
    EXPECT_EQ(swiped->status(), KTQueueObject::Cancelled);
    EXPECT_EQ(active->status(), KTQueueObject::Downloading);
    EXPECT_EQ(kept->status(), KTQueueObject::Queued);
    EXPECT_EQ(KTServerDataManager::queueCount(KTQueueObject::ClassPackage), 2);
    ASSERT_TRUE(rowsAre(f, 1, 1)) << "the queue's update removes the row";
    // The remaining download has moved up from row 1 of the pending section to row 0, and the one
    // in progress has kept its place.
    EXPECT_EQ(rowAt(f, {1, 0})->queueObject(), kept);
    EXPECT_EQ(rowAt(f, {0, 0})->queueObject(), active);
    EXPECT_FALSE(recipes[1]->classRequest());

    // The Delete key on a focused row does what the swipe does.
    rowAt(f, {1, 0})->forceActiveFocus(Qt::TabFocusReason);
    // Key events go to the item with focus, so without the forced focus the row would not receive
    // this one.
    QTest::keyClick(f.scenes.window(), Qt::Key_Delete);
    EXPECT_EQ(kept->status(), KTQueueObject::Cancelled);
    EXPECT_EQ(active->status(), KTQueueObject::Downloading);
    EXPECT_TRUE(rowsAre(f, 1, 0));
}

TEST_F(QueueMenu, TheDialPausesItsDownloadOrMakesItTheOneInProgress)
{
    // At 20000 bytes per second the first class makes visible progress yet stays unfinished during
    // the presses, while the second is held and cannot move by itself.
    queueClasses(2, 20000);
    SideMenus f(SceneWindow::kPhone);
    ASSERT_TRUE(f.isReady());
    ASSERT_TRUE(rowsAre(f, 1, 1));
    f.queue->showMenu(true);
    ASSERT_TRUE(SideMenus::settles(f.queue, openX(f)));
    const Item first = KTServerDataManager::queueObjectAtIndex(0, KTQueueObject::ClassPackage);
    const Item second = KTServerDataManager::queueObjectAtIndex(1, KTQueueObject::ClassPackage);
    // Asked afresh each time: a reload may give the rows new cells.
    const auto dialAt = [&](KTIndexPath path) { return rowAt(f, path)->progressTimer(); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialAt({0, 0})->progress() > 0; }, 10000)) << "the row follows its download";

    ASSERT_TRUE(f.scenes.click(rowAt(f, {0, 0}), QStringLiteral("dialButton")));
    // Pausing shows at once, so it is checked without a wait, unlike the resume below.
    EXPECT_TRUE(first->isPaused());
    EXPECT_EQ(dialAt({0, 0})->buttonImage(), KTProgressTimerView::kRestartImage);
    // Resuming waits for what the paused transfer kept; the image follows once it runs again.
    ASSERT_TRUE(f.scenes.click(rowAt(f, {0, 0}), QStringLiteral("dialButton")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return first->isDownloading() && dialAt({0, 0})->buttonImage() == KTProgressTimerView::kPauseImage; }, 5000))
        << dialAt({0, 0})->buttonImage().toStdString() << " status " << first->status();

    // A waiting download cannot simply resume while another class is in progress: the dial
    // makes it the one in progress, and the rows show it after the queue's update.
    KTProgressTimerView *secondDial = dialAt({1, 0});
    ASSERT_EQ(secondDial->queueObject(), second);
    // The handler is called directly instead of through a click, so the next three checks see what
    // the press itself left behind, before the table's update can replace this row's cell.
    secondDial->onPauseResumePress();
    EXPECT_TRUE(second->isDownloading());
    EXPECT_EQ(secondDial->buttonImage(), KTProgressTimerView::kPauseImage);
    EXPECT_TRUE(first->isPaused());
    // The two downloads trade places: the paused first one is now the waiting row and offers to
    // restart.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowAt(f, {0, 0})->queueObject() == second; }, 3000));
    EXPECT_EQ(rowAt(f, {1, 0})->queueObject(), first);
    EXPECT_EQ(dialAt({1, 0})->buttonImage(), KTProgressTimerView::kRestartImage);
}

// The parameter is the window's size, which also selects the phone or tablet name of the saved
// picture.
class QueuePicture : public QueueMenu, public ::testing::WithParamInterface<QSize>
{
};

TEST_P(QueuePicture, TheOpenPanelWithTheCurrentAndThePendingDownloads)
{
    // The throttle keeps the first class under way, so the picture catches a partly emptied ring;
    // the other two are held and stay pending.
    queueClasses(3, 30000);
    SideMenus f(GetParam());
    ASSERT_TRUE(f.isReady());
    ASSERT_TRUE(rowsAre(f, 1, 2));
    f.queue->showMenu(true);
    ASSERT_TRUE(SideMenus::settles(f.queue, openX(f)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowAt(f, {0, 0})->progressTimer()->progress() > 0.25; }, 15000));
    QTest::qWait(150);
    const QImage shot = f.scenes.saveShot(QStringLiteral("KTQueueMenuViewController-open-") + f.idiomName());
    EXPECT_EQ(shot.size(), GetParam());
    EXPECT_GT(pixelsUnlikeTheCorner(shot), 1000);
}

INSTANTIATE_TEST_SUITE_P(Sizes, QueuePicture, ::testing::Values(SceneWindow::kPhone, SceneWindow::kTablet),
                         [](const ::testing::TestParamInfo<QSize> &info) { return info.param == SceneWindow::kPhone ? std::string("Phone") : std::string("Tablet"); });

// Degrees clockwise from the top, where the ring is drawn (or not) at its middle radius.
struct Dial {
    float progress;
    // What is left of the ring runs from the dial's end angle round to 360. At progress 0.5 that
    // angle is 179, which leaves 181; at 1 it is 359, so one degree remains.
    double covered;    // degrees of ring left
    // A full turn per download, so 0.5 gives 180, and it stops at 360 for progress beyond 1.
    double arrow;      // the arrow's turn
    // The angles keep a few degrees away from the ring's ends, where smoothed edges would not
    // match a colour exactly: for 0.5, with its edge at 179, the nearest are 170 and 185.
    QList<int> drawn;  // angles with ring
    QList<int> empty;  // angles without
};

class DialDrawing : public ::testing::TestWithParam<Dial>
{
};

TEST_P(DialDrawing, TheRingEmptiesClockwiseFromTheTopAndTheArrowTurnsWithIt)
{
    const Dial &d = GetParam();
    SceneCapture scene(QUrl(KTStoryboard::sceneUrl(QStringLiteral("KTDialSample"))), QSize(140, 140));
    ASSERT_TRUE(scene.isLoaded()) << scene.errors().toStdString();
    auto *dial = scene.root()->findChild<KTProgressTimerView *>(QStringLiteral("dial"));
    auto *arrow = scene.root()->findChild<QQuickItem *>(QStringLiteral("arrow"));
    ASSERT_TRUE(dial && arrow);
    dial->setProgress(d.progress);
    EXPECT_NEAR(360 - dial->endAngle(), d.covered, 0.0001);
    // qFuzzyCompare compares relative to the values' size and is useless near 0, so 1 is added to
    // both sides; the case with the arrow at 0 needs this. The wait gives the arrow time to turn.
    EXPECT_TRUE(QTest::qWaitFor([&] { return qFuzzyCompare(arrow->rotation() + 1, d.arrow + 1); }, 1000))
        << "the arrow is at " << arrow->rotation();

    const QImage shot = scene.save(QStringLiteral("KTProgressTimerView-%1").arg(d.progress));
    const QPointF centre = dial->mapToScene(QPointF(dial->width() / 2, dial->height() / 2));
    const auto pixelAt = [&](int degrees) {
        const double radians = qDegreesToRadians(double(degrees));
        // The scene's y grows downwards, so the cosine is negated: 0 degrees lands straight above
        // the centre and 90 to its right, which makes the angles run clockwise.
        const QPointF at = centre + KTProgressTimerView::kRadius * QPointF(std::sin(radians), -std::cos(radians));
        return shot.pixelColor(at.toPoint());
    };
    for (int angle : d.drawn)
        EXPECT_EQ(pixelAt(angle), KTTheme::progressRing()) << angle << " degrees";
    for (int angle : d.empty)
        EXPECT_EQ(pixelAt(angle), KTTheme::background()) << angle << " degrees";
}

// Progress 1.7 must look the same as 1, which shows that the dial limits what it is given. The
// names use whole percents, such as "Progress50", because a decimal point is not allowed in them.
INSTANTIATE_TEST_SUITE_P(
    Progress, DialDrawing,
    ::testing::Values(Dial{0, 360, 0, {1, 90, 180, 270, 359}, {}},
                      Dial{0.5, 181, 180, {185, 270, 355}, {5, 90, 170}},
                      Dial{1, 1, 360, {}, {5, 90, 180, 270, 355}},
                      Dial{1.7f, 1, 360, {}, {90, 270}}),
    [](const ::testing::TestParamInfo<Dial> &info) { return "Progress" + std::to_string(int(info.param.progress * 100)); });
} // namespace
