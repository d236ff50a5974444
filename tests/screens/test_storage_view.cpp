// The storage screen over classes downloaded from the development service: a row per class with
// its size, the totals, and removals that wait for their confirmation.
#include "SampleCatalogueImport.h"
#include "SceneWindow.h"

#include "model/KTRecipe.h"
#include "platform/KTFreeSpace.h"
#include "platform/KTIdiom.h"
#include "presentation/KTAlertView.h"
#include "presentation/KTMainNavController.h"
#include "presentation/KTTableView.h"
#include "screens/KTMainMenuViewController.h"
#include "screens/KTStorageCell.h"
#include "screens/KTStorageViewController.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTest>

namespace {
using Recipes = QList<std::shared_ptr<KTRecipe>>;

// Runs the storage screen over two real downloads and checks its rows, its totals and its
// removals. The suite starts the catalogue service once and picks two recipes that have a steps
// archive; these are static, so the tests share them. Both are downloaded before each test, so a
// test that removes them leaves the next one a full set. Tests that read rows wait in settled()
// first, and deletions are confirmed or cancelled through answer().
class StorageScreen : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        server = startCatalogueService();
        for (const auto &recipe : KTRecipe::all()) {
            // The count is tested first, so once two classes are found no more files are looked
            // up. A recipe with dir "a" is taken only when content/a/steps.zip exists in the
            // sample catalogue.
            if (classes.size() < 2
                && QFile::exists(QDir(DevServer::sampleCatalogue()).filePath(QStringLiteral("content/") + *recipe->dir() + QStringLiteral("/steps.zip"))))
                classes.append(recipe);
        }
    }
    static void TearDownTestSuite() { stopCatalogueService(server); }

    void SetUp() override
    {
        // With fewer than two classes the set-up fails here, and a fatal failure in SetUp keeps
        // the test body from running.
        ASSERT_EQ(classes.size(), 2);
        for (const auto &recipe : classes)
            recipe->downloadClass();
        // Both downloads are started before the queue is run, so the 60 seconds cover the two
        // together.
        ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle(std::chrono::seconds(60)));
        for (const auto &recipe : classes)
            ASSERT_TRUE(recipe->isDownloaded());
    }

    static bool settled(KTStorageViewController &screen, int rows)
    {
        // The row count alone is not enough, as it could match while sizes are still being
        // measured. The table is checked for null before its rows are counted, since this may be
        // polled before it exists.
        return QTest::qWaitFor([&] {
            return !screen.isMeasuring() && screen.tableView() && screen.tableView()->numberOfRowsInSection(0) == rows;
        }, 20000);
    }
    // Presses the open alert's button; false when there is not exactly one alert.
    static bool answer(int button, QString *message = nullptr)
    {
        const auto alerts = KTAlertView::openAlerts();
        if (alerts.size() != 1)
            return false;
        // The message is copied out before the press, which may close the alert. In the tests
        // below button 0 cancels and button 1 deletes.
        if (message)
            *message = alerts.first()->content().message;
        alerts.first()->_onButtonPress(button);
        return true;
    }

    static inline DevServer *server = nullptr;
    static inline Recipes classes;
};
}

TEST_F(StorageScreen, RowsAndTotalsAtBothSizes)
{
    const struct {
        const char *name;
        KTIdiom idiom;
        QSize size;
    } sizes[] = {{"phone", KTIdiom::Phone, SceneWindow::kPhone}, {"tablet", KTIdiom::Tablet, SceneWindow::kTablet}};
    for (const auto &size : sizes) {
        SCOPED_TRACE(size.name);
        KTDeviceIdiom::set(size.idiom);
        SceneWindow window(size.size);
        auto *screen = qobject_cast<KTStorageViewController *>(window.push(QStringLiteral("KTStorageViewController")));
        ASSERT_TRUE(screen);
        ASSERT_TRUE(settled(*screen, 2));
        // The expected texts come from the screen's own report, so this test checks that rows and
        // totals agree with it, not that the byte counts themselves are right.
        const KTStorageReport &report = screen->report();
        for (int row = 0; row < 2; ++row) {
            auto *cell = qobject_cast<KTStorageCell *>(screen->tableView()->cellForRowAtIndexPath({0, row}));
            ASSERT_TRUE(cell);
            EXPECT_EQ(cell->title(), *report.classes.at(row).recipe->name());
            EXPECT_EQ(cell->sizeText(), KTFreeSpace::text(report.classes.at(row).bytes));
        }
        EXPECT_EQ(screen->totalText(), QStringLiteral("Downloaded classes: %1").arg(KTFreeSpace::text(report.classBytes)));
        EXPECT_EQ(screen->freeText(), QStringLiteral("Free space: %1").arg(KTFreeSpace::text(report.freeBytes)));
        EXPECT_FALSE(screen->isEmpty());
        QTest::qWait(200);
        const QImage shot = window.saveShot(QStringLiteral("KTStorageViewController-%1").arg(QLatin1String(size.name)));
        EXPECT_EQ(shot.size(), size.size);
    }
    // The loop ends on the tablet and the idiom is process-wide; the other tests here set none, so
    // it is put back to the phone.
    KTDeviceIdiom::set(KTIdiom::Phone);
}

TEST_F(StorageScreen, RemovalsWaitForTheirConfirmation)
{
    SceneWindow window;
    auto *screen = qobject_cast<KTStorageViewController *>(window.push(QStringLiteral("KTStorageViewController")));
    ASSERT_TRUE(screen);
    ASSERT_TRUE(settled(*screen, 2));
    // Held by value, so it still names the removed class after the screen has made a new report.
    const auto first = screen->report().classes.first().recipe;

    auto *cell = screen->tableView()->cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(window.click(cell, QStringLiteral("deleteButton")));
    QString message;
    ASSERT_TRUE(answer(0, &message)) << "a delete asks first";
    EXPECT_TRUE(message.contains(*first->name())) << message.toStdString();
    EXPECT_TRUE(first->isDownloaded()) << "cancelled: nothing removed";

    // The same cell can be clicked again because the cancelled delete left its row in place.
    ASSERT_TRUE(window.click(cell, QStringLiteral("deleteButton")));
    ASSERT_TRUE(answer(1));
    ASSERT_TRUE(settled(*screen, 1));
    EXPECT_FALSE(first->isDownloaded());
    // One row is left, and it must be the other class.
    EXPECT_NE(screen->report().classes.first().recipe, first);

    ASSERT_TRUE(window.click(screen, QStringLiteral("deleteAllButton")));
    ASSERT_TRUE(answer(1));
    ASSERT_TRUE(settled(*screen, 0));
    EXPECT_TRUE(screen->isEmpty());
    EXPECT_TRUE(KTRecipe::downloadedRecipes().isEmpty());
    EXPECT_TRUE(findItem(screen, QStringLiteral("emptyLabel")));
    // Calls the handler directly, so the check does not depend on the button being clickable on an
    // empty screen.
    screen->_onDeleteAllPress();
    EXPECT_TRUE(KTAlertView::openAlerts().isEmpty()) << "nothing left to delete, nothing asked";
}

TEST_F(StorageScreen, TheMainMenuOpensIt)
{
    SceneWindow window;
    auto *menu = qobject_cast<KTMainMenuViewController *>(window.push(QStringLiteral("KTMainMenuViewController")));
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->menuItems().value(KTMainMenuViewController::Storage), QStringLiteral("Storage"));
    menu->_onEntryPress(KTMainMenuViewController::Storage);
    EXPECT_TRUE(QTest::qWaitFor([&] { return qobject_cast<KTStorageViewController *>(window.navigation()->topViewController()); }, 5000));
    // Passes when nothing is selected as well as when another row is; the path is tested before
    // its row is read.
    EXPECT_FALSE(menu->selectedIndexPath() && menu->selectedIndexPath()->row == KTMainMenuViewController::Storage)
        << "the list entry stays the chosen one";
}
