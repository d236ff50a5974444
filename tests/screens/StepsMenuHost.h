#pragma once

#include "SceneWindow.h"
#include "core/KTDataManager.h"
#include "model/KTRecipe.h"
#include "platform/KTIdiom.h"
#include "presentation/KTBaseViewController.h"
#include "screens/KTRecipeStepsMenuDelegate.h"
#include "screens/KTRecipeStepsMenuViewController.h"
#include "screens/KTStepsMenuCell.h"

#include <QQuickItem>
#include <QTest>
#include <QUuid>

#include <functional>

// The player's side of the steps panel: a record of the steps it was asked to make current.
class RecordingPlayer : public KTBaseViewController, public KTRecipeStepsMenuDelegate
{
public:
    void setCurrentStep(int step, bool animated) override { currentSteps.append({step, animated}); }

    QList<std::pair<int, bool>> currentSteps;
};

// A saved class whose steps carry the given indexes, each step's text made by `text`.
inline std::shared_ptr<KTRecipe> savedClass(const QString &name, const QList<int> &indexes,
                                            const std::function<QString(int)> &text)
{
    QVariantList steps;
    for (int index : indexes)
        steps.append(QVariantMap{{QStringLiteral("index"), index}, {QStringLiteral("description"), text(index)}});
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    auto recipe = KTRecipe::importFromDictionary(QVariantMap{{QStringLiteral("uuid"), uuid},
                                                             {QStringLiteral("id"), QString(QStringLiteral("steps-") + uuid)},
                                                             {QStringLiteral("name"), name},
                                                             {QStringLiteral("steps"), steps}});
    KTDataManager::save();
    return recipe;
}

inline std::shared_ptr<KTRecipe> savedClass(int stepCount)
{
    QList<int> indexes;
    for (int index = 0; index < stepCount; ++index)
        indexes.append(index);
    return savedClass(QStringLiteral("Roast chicken with lemon"), indexes,
                      [](int index) { return QStringLiteral("Step %1: stir the pan and season to taste").arg(index); });
}

// The sample player pushed on a window's stack at a device's size, its steps panel embedded by
// its segue and set up as the class player sets it up: right edge, closing on a miss.
class StepsMenuHost
{
public:
    StepsMenuHost(QSize size, const std::shared_ptr<KTRecipe> &recipe)
        : idiomSet((KTDeviceIdiom::set(size == SceneWindow::kTablet ? KTIdiom::Tablet : KTIdiom::Phone), true))
        , scenes(size)
    {
        screen = scenes.push(QStringLiteral("KTStepsMenuSampleHost"));
        panel = screen ? screen->findChild<KTRecipeStepsMenuViewController *>() : nullptr;
        container = screen ? screen->findChild<QQuickItem *>(QStringLiteral("stepsContainer")) : nullptr;
        if (!panel || !container)
            return;
        // The player itself is the host whose view a miss is measured on; here it lies over the
        // whole screen without taking any press.
        player.setParentItem(screen);
        player.setSize(screen->size());
        panel->setContainer(&player);
        panel->setCloseOnMiss(true);
        panel->setDirection(KTMenuViewController::RightEdge);
        panel->setRecipe(recipe);
        panel->anchor(KTView(container));
        scenes.window()->grabWindow();
    }

    bool isReady() const { return panel && container; }
    qreal x() const { return container->x(); }
    bool settlesAt(int x) const
    {
        return QTest::qWaitFor([&] { return int(container->x()) == x; }, 2000);
    }
    KTStepsMenuCell *cell(int row) const
    {
        return qobject_cast<KTStepsMenuCell *>(panel->tableView()->cellForRowAtIndexPath({0, row}));
    }
    void click(QQuickItem *item, QPointF at) const
    {
        QTest::mouseClick(scenes.window(), Qt::LeftButton, {}, item->mapToScene(at).toPoint());
    }
    void clickCentre(QQuickItem *item) const { click(item, QPointF(item->width() / 2, item->height() / 2)); }
    int pressesBeneath() const { return screen->property("pressesBeneath").toInt(); }

    bool idiomSet;
    RecordingPlayer player;
    SceneWindow scenes;
    KTBaseViewController *screen = nullptr;
    KTRecipeStepsMenuViewController *panel = nullptr;
    QQuickItem *container = nullptr;
};
