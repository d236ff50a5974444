/*
 * Shows recipe cards in a featured list and a grid, and prepares the store and service they draw
 * on. A test takes recipes from the fixture and gives them to the scene, which stores them in a
 * row source, reloads that table and draws a frame; the table then asks the source to fill its
 * cells, which the test looks up by row. The service is shared by the whole suite, while the store
 * and the download queue are opened anew for each test.
 */
#pragma once

#include "DevServer.h"
#include "SampleCatalogueImport.h"
#include "SceneCapture.h"
#include "TestSupport.h"
#include "core/KTDataManager.h"
#include "files/KTFileManager.h"
#include "model/KTRecipe.h"
#include "platform/KTDispatch.h"
#include "presentation/KTImageView.h"
#include "presentation/KTStoryboard.h"
#include "presentation/KTTableView.h"
#include "screens/KTFeaturedRecipeViewCell.h"
#include "screens/KTRecipeViewCell.h"
#include "server/KTServerDataManager.h"
#include "store/KTCoreDataStack.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTest>

using Recipes = QList<std::shared_ptr<KTRecipe>>;

// The main screen's side of a list of cards: one recipe a row, given as the main screen gives it.
class RecipeRows : public KTTableViewDataSource
{
public:
    int numberOfRowsInSection(KTTableView *, int) override { return int(recipes.size()); }
    void cellForRowAtIndexPath(KTTableView *, KTTableViewCell *cell, const KTIndexPath &indexPath) override
    {
        // Counts each fill request, whichever card type it is for, so a test can tell whether a
        // table asked for a row again.
        ++fills;
        // One source class serves both tables: the cell's own type decides which card is filled,
        // and a cell of neither type is left as it is.
        if (auto *featured = qobject_cast<KTFeaturedRecipeViewCell *>(cell)) {
            featured->setRecipe(recipes[indexPath.row]);
            featured->setIndex(indexPath.row);
        } else if (auto *card = qobject_cast<KTRecipeViewCell *>(cell)) {
            card->setRecipe(recipes[indexPath.row]);
            card->setIndex(indexPath.row);
        }
    }

    Recipes recipes;
    int fills = 0;
};

// The featured list above and the grid below, with the app's own card delegates, at the phone size.
class RecipeCardScene
{
public:
    RecipeCardScene()
        : capture(QUrl(KTStoryboard::sceneUrl(QStringLiteral("KTRecipeCardsSample"))), SceneCapture::phoneSize)
    {
        // Without a root both table pointers stay null, which isReady() reports. The show and card
        // methods use the pointers unchecked, so a test has to ask isReady() first.
        if (!capture.root())
            return;
        featuredTable = capture.root()->findChild<KTTableView *>(QStringLiteral("featuredTable"));
        gridTable = capture.root()->findChild<KTTableView *>(QStringLiteral("gridTable"));
        if (featuredTable)
            featuredTable->setDataSource(&featuredRows);
        if (gridTable)
            gridTable->setDataSource(&gridRows);
    }
    // The row sources are declared after the capture and so are destroyed before it. Detaching
    // them here keeps the tables, which live in the captured scene, from pointing at sources that
    // are gone.
    ~RecipeCardScene()
    {
        if (featuredTable)
            featuredTable->setDataSource(nullptr);
        if (gridTable)
            gridTable->setDataSource(nullptr);
    }

    bool isReady() const { return featuredTable && gridTable; }
    void showFeatured(Recipes recipes)
    {
        featuredRows.recipes = std::move(recipes);
        featuredTable->reloadData();
        // Grabbing the window forces a frame, so the reloaded table is laid out before a test asks
        // for its cells.
        capture.window()->grabWindow();
    }
    void showGrid(Recipes recipes)
    {
        gridRows.recipes = std::move(recipes);
        gridTable->reloadData();
        capture.window()->grabWindow();
    }
    // Gives null when the table has no cell for the row or the cell is of another type.
    KTFeaturedRecipeViewCell *featuredCard(int row) const
    {
        return qobject_cast<KTFeaturedRecipeViewCell *>(featuredTable->cellForRowAtIndexPath({0, row}));
    }
    KTRecipeViewCell *gridCard(int row) const
    {
        return qobject_cast<KTRecipeViewCell *>(gridTable->cellForRowAtIndexPath({0, row}));
    }

    SceneCapture capture;
    KTTableView *featuredTable = nullptr;
    KTTableView *gridTable = nullptr;
    RecipeRows featuredRows;
    RecipeRows gridRows;
};

// The sample catalogue from the development service, imported into a real store; each test
// starts with no recipe file on the device.
class RecipeCardTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        server = startCatalogueService();
    }
    static void TearDownTestSuite()
    {
        stopCatalogueService(server);
    }
    void SetUp() override
    {
        ASSERT_TRUE(server->isRunning()) << server->errorString().toStdString();
        server->control(QStringLiteral("reset"));
        // A new store and queue, as after a restart, over a recipes folder emptied meanwhile.
        KTServerDataManager::cleanup();
        KTDataManager::cleanup();
        // The folder is emptied between closing the old store and queue and opening the new ones,
        // so both start with no recipe files present.
        QDir(KTFileManager::recipesPath()).removeRecursively();
        ASSERT_TRUE(KTCoreDataStack::setup(KTDataManager::storePath()));
        KTServerDataManager::initialize();
    }
    void TearDown() override
    {
        server->control(QStringLiteral("release"));
        server->control(QStringLiteral("reset"));
        // Runs what the test left on the main queue, for up to 30 seconds, before the next SetUp()
        // closes the store. The result is not checked, so a timeout here does not fail the test.
        KTDispatch::runMainQueueUntilIdle(std::chrono::seconds(30));
    }

    static Recipes recipes(qsizetype count)
    {
        Recipes all = KTRecipe::all();
        // An ASSERT cannot be used in a function that returns a value. With too few recipes the
        // failure is recorded and the test goes on with a shorter list.
        EXPECT_GE(all.size(), count) << "the sample catalogue has enough recipes";
        return all.mid(0, count);
    }
    static QString remotePath(const KTRecipe &recipe, const QString &name)
    {
        // A recipe whose dir is "soup" and the name "a.jpg" give "/content/soup/a.jpg". The recipe
        // must have a dir, as it is dereferenced unchecked.
        return QStringLiteral("/content/") + *recipe.dir() + QLatin1Char('/') + name;
    }
    // Downloads the recipe's still and preview through the app's own queue.
    static bool downloadFiles(const std::shared_ptr<KTRecipe> &recipe)
    {
        recipe->downloadAssets();
        // Waiting runs the event loop, which lets the download proceed; the answer is false if
        // either file is still absent after 15 seconds.
        return QTest::qWaitFor([&] { return recipe->imageFile() && recipe->loopFile(); }, 15000);
    }

    static inline DevServer *server = nullptr;
};
