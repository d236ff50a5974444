#pragma once

#include "presentation/KTMainNavController.h"
#include "presentation/KTStoryboard.h"
#include "screens/KTFeaturedRecipeViewCell.h"
#include "screens/KTMainViewController.h"
#include "screens/KTRecipeDetail.h"
#include "screens/KTRecipePlayer.h"
#include "screens/KTRecipeViewCell.h"
#include "core/KTDataManager.h"
#include "search/KTSearchService.h"
#include "model/KTRecipe.h"
#include "platform/KTIdiom.h"
#include "SceneWindow.h"

#include <QQmlEngine>
#include <QTimeZone>
#include <QTest>

#include <memory>
#include <ostream>

// Failures name the recipe, not its bytes.
inline void PrintTo(const std::shared_ptr<KTRecipe> &recipe, std::ostream *out)
{
    *out << (recipe ? recipe->hrid().value_or(QStringLiteral("?")).toStdString() : std::string("null"));
}

// The detail screen and the player as the main screen sees them, recording each call.
class RecordingDetail : public KTBaseViewController, public KTRecipeDetail
{
public:
    void setBackBtn(QQuickItem *button) override { backButton = button; }
    void setDelegate(KTMainViewController *main) override { delegate = main; }
    void setRecipe(const std::shared_ptr<KTRecipe> &shown) override { recipes.append(shown); }
    void showWithFrame(const QRectF &frame) override { frames.append(frame); }
    void hide(std::function<void()> completion) override { pendingHide = std::move(completion); }

    QQuickItem *backButton = nullptr;
    KTMainViewController *delegate = nullptr;
    QList<std::shared_ptr<KTRecipe>> recipes;
    QList<QRectF> frames;
    std::function<void()> pendingHide;
};

class RecordingPlayer : public KTBaseViewController, public KTRecipePlayer
{
public:
    void setRecipe(const std::shared_ptr<KTRecipe> &played) override { recipe = played; }
    void setStartStep(int step) override { startStep = step; }
    std::shared_ptr<KTRecipe> recipe;
    int startStep = -1;
};

// Recipes saved in the store, named "<prefix> <n>" with hrids "<prefix>-<n>".
inline QList<std::shared_ptr<KTRecipe>> savedRecipes(const QString &prefix, int count)
{
    QList<std::shared_ptr<KTRecipe>> list;
    for (int n = 0; n < count; ++n) {
        auto recipe = KTRecipe::create();
        recipe->_set(QStringLiteral("hrid"), QStringLiteral("%1-%2").arg(prefix).arg(n));
        recipe->_set(QStringLiteral("uuid"), QStringLiteral("%1-uuid-%2").arg(prefix).arg(n));
        recipe->_set(QStringLiteral("name"), QStringLiteral("%1 %2").arg(prefix).arg(n));
        // A published class of the library; the index keeps recipes with a date, ordered by it.
        recipe->_set(QStringLiteral("status"), 1);
        recipe->_set(QStringLiteral("isPromo"), false);
        recipe->_set(QStringLiteral("updated"), QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC).addSecs(n));
        recipe->save();
        list.append(recipe);
    }
    if (auto search = KTDataManager::searchService())
        search->waitForUpdates();
    return list;
}

// The main screen in the application window at a device's size, not yet shown, so lists can
// be given to it first.
class MainScreenWindow
{
public:
    explicit MainScreenWindow(KTIdiom idiom = KTIdiom::Phone)
        : window((KTDeviceIdiom::set(idiom), idiom == KTIdiom::Tablet ? SceneWindow::kTablet : SceneWindow::kPhone))
    {
        main = qobject_cast<KTMainViewController *>(
            KTStoryboard::instantiate(*qmlEngine(window.navigation()), QStringLiteral("KTMainViewController")));
    }

    // Pushes it: it loads and appears.
    void show()
    {
        window.navigation()->pushViewController(main, false);
        settle();
    }
    // Lets the lists lay out and draw.
    void settle() { window.window()->grabWindow(); QTest::qWait(20); }

    KTTableView *featuredTable() const { return main->featuredScroller(); }
    KTTableView *recipesTable() const { return main->recipesScroller(); }
    KTFeaturedRecipeViewCell *featuredCell(int row) const
    {
        return qobject_cast<KTFeaturedRecipeViewCell *>(featuredTable()->cellForRowAtIndexPath({0, row}));
    }
    KTRecipeViewCell *recipeCell(int row) const
    {
        return qobject_cast<KTRecipeViewCell *>(recipesTable()->cellForRowAtIndexPath({0, row}));
    }
    qreal featuredOffset() const { return featuredTable()->contentOffset().x(); }
    // Waits for the screen's own scroll of the featured list to end.
    bool waitForFeaturedOffset(qreal x, int ms = 2000)
    {
        return QTest::qWaitFor([&] { return std::abs(featuredOffset() - x) < 0.5; }, ms);
    }

    SceneWindow window;
    KTMainViewController *main = nullptr;
};
