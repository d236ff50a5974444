#pragma once

#include "DevServer.h"
#include "MediaPlayerOf.h"
#include "SampleCatalogueImport.h"
#include "SceneWindow.h"
#include "TestSupport.h"
#include "core/KTDataManager.h"
#include "files/KTFileManager.h"
#include "model/KTRecipe.h"
#include "model/KTRecipeStep.h"
#include "platform/KTDeviceOrientation.h"
#include "platform/KTDispatch.h"
#include "platform/KTIdiom.h"
#include "presentation/KTMainNavController.h"
#include "presentation/KTStoryboard.h"
#include "screens/KTRecipeClassViewController.h"
#include "screens/KTStepByStepCell.h"
#include "server/KTServerDataManager.h"
#include "store/KTCoreDataStack.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMediaPlayer>
#include <QPointer>
#include <QQmlEngine>
#include <QTest>

// The 6-step class of the sample catalogue (steps 0 to 5).
inline const QString kSixStepClass = QStringLiteral("roast-chicken-lemon");

inline bool isPlaying(QObject *player)
{
    auto *media = mediaPlayerOf(player);
    return media && media->playbackState() == QMediaPlayer::PlayingState;
}

inline bool videoPlays(const KTStepByStepCell *cell)
{
    return cell && isPlaying(cell->videoPlayer());
}

inline bool narrationPlays(const KTStepByStepCell *cell)
{
    return cell && isPlaying(cell->audioPlayer());
}

inline qint64 positionOf(QObject *player)
{
    auto *media = mediaPlayerOf(player);
    return media ? media->position() : -1;
}

// The player pushed in the application window at a device's size, holding `recipe`; it
// appears at once (no push animation).
class PlayerWindow
{
public:
    explicit PlayerWindow(const std::shared_ptr<KTRecipe> &recipe, KTIdiom idiom = KTIdiom::Phone)
        : window((KTDeviceIdiom::set(idiom), idiom == KTIdiom::Tablet ? SceneWindow::kTablet : SceneWindow::kPhone))
    {
        player = qobject_cast<KTRecipeClassViewController *>(
            KTStoryboard::instantiate(*qmlEngine(window.navigation()), QStringLiteral("KTRecipeClassViewController")));
        if (!player)
            return;
        player->setRecipe(recipe);
        window.navigation()->pushViewController(player, false);
        settle();
    }

    void settle() { window.window()->grabWindow(); QTest::qWait(20); }
    KTTableView *table() const { return player->stepsView(); }
    KTStepByStepCell *cell(int step) const { return player->cellForStep(step); }
    qreal offset() const { return table()->contentOffset().y(); }
    // A finger that moves the pages by `distance` and lets go at `velocity` points per ms.
    void drag(qreal distance, qreal velocity)
    {
        player->scrollViewWillBeginDragging(table());
        table()->setContentOffset(QPointF(0, offset() + distance));
        table()->dragDidEnd(QPointF(0, velocity * 1000));
    }
    // Waits until `step` is current with its cell's video playing.
    bool waitUntilPlaying(int step, int ms = 10000)
    {
        return QTest::qWaitFor([&] { return player->currentStep() == step && videoPlays(player->currentCell()); }, ms);
    }

    SceneWindow window;
    QPointer<KTRecipeClassViewController> player;
};

// The sample catalogue from the development service in a real store, and the 6-step class
// downloaded through the app's own queue, afresh for each test (some tests take files away).
class ClassPlayerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        server = startCatalogueService(catalogueFolder);
    }
    static void TearDownTestSuite()
    {
        stopCatalogueService(server);
    }
    void SetUp() override
    {
        ASSERT_TRUE(server->isRunning()) << server->errorString().toStdString();
        server->control(QStringLiteral("reset"));
        KTDeviceOrientation::set(Qt::LandscapeOrientation);
        recipe = downloadedClass(kSixStepClass);
        ASSERT_TRUE(recipe);
    }
    void TearDown() override
    {
        KTDispatch::runMainQueueUntilIdle(std::chrono::seconds(30));
    }

    // The class's package downloaded and unpacked anew through the download queue.
    static std::shared_ptr<KTRecipe> downloadedClass(const QString &hrid)
    {
        auto recipe = KTRecipe::byId(hrid);
        if (!recipe)
            return nullptr;
        recipe->removeFiles();
        if (auto folder = recipe->filesPath())
            QDir(*folder).removeRecursively();
        recipe->downloadClass();
        if (!QTest::qWaitFor([&] { return recipe->isDownloaded() && stepFilesThere(*recipe); }, 30000))
            return nullptr;
        return recipe;
    }
    static bool stepFilesThere(const KTRecipe &recipe)
    {
        const auto steps = recipe.orderedSteps();
        return !steps.isEmpty() && steps.constFirst()->videoPath() && QFile::exists(*steps.constFirst()->videoPath());
    }
    static void removeFile(const std::optional<QString> &path)
    {
        ASSERT_TRUE(path);
        ASSERT_TRUE(QFile::remove(*path)) << path->toStdString();
    }

    static inline DevServer *server = nullptr;
    // What the service serves; a suite may point it at a changed copy before it starts.
    static inline QString catalogueFolder = DevServer::sampleCatalogue();
    std::shared_ptr<KTRecipe> recipe;
};
