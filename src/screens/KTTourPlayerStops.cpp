#include "KTTourPlayerStops.h"

#include "KTMainViewController.h"
#include "KTRecipeClassViewController.h"
#include "KTRecipeMenuViewController.h"
#include "KTRecipeStepsMenuViewController.h"
#include "KTStepByStepCell.h"
#include "presentation/KTMainNavController.h"
#include "presentation/KTMenuViewController.h"
#include "cookmode/KTStepDuration.h"
#include "cookmode/KTStepTimers.h"
#include "model/KTRecipe.h"
#include "model/KTRecipeStep.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>

namespace {
// A panel slides in over 0.3 s, and a timer's strip loads once it runs: the picture waits.
constexpr int panelSettleMs = 500;

// Opens a side panel once and holds the stop until it has slid in.
KTTourPlayerStops::Arrange openPanel(std::function<KTMenuViewController *(KTRecipeClassViewController &)> panelOf)
{
    auto opened = std::make_shared<QElapsedTimer>();
    return [panelOf, opened](KTRecipeClassViewController &player) {
        KTMenuViewController *panel = panelOf(player);
        if (!panel)
            return false;
        if (!panel->isShowing()) {
            panel->showMenu(true);
            opened->start();
            return false;
        }
        return opened->isValid() && opened->elapsed() > panelSettleMs;
    };
}

// The position among the class's steps of the first one whose text names a time; 0 for none.
int firstTimedStep(const KTRecipe &recipe)
{
    const auto steps = recipe.orderedSteps();
    for (int index = 1; index < steps.size(); ++index) {
        if (KTStepDuration::read(steps[index]->desc().value_or(QString())))
            return index;
    }
    return 0;
}
}

std::shared_ptr<KTRecipe> KTTourPlayerStops::tourClass()
{
    auto recipe = KTRecipe::byId(QStringLiteral("roast-chicken-lemon"));
    if (!recipe || recipe->isDownloaded())
        return recipe;
    recipe->downloadClass();
    const QDeadlineTimer deadline(30000);
    while (!recipe->isDownloaded() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return recipe->isDownloaded() ? recipe : nullptr;
}

// The player opened from the main screen on the tour's class, on its step once it plays there
// and whatever the stop arranges is in place.
KTTour::Stop KTTourPlayerStops::classPlayer(MainScreen mainScreen, const QString &suffix, StepOf stepOf, Arrange arrange)
{
    return {QStringLiteral("KTRecipeClassViewController") + suffix,
            [mainScreen](KTMainNavController &navigation) {
                auto *main = mainScreen(navigation);
                const auto recipe = main ? tourClass() : nullptr;
                if (!recipe)
                    return false;
                main->showRecipeClass(recipe);
                return qobject_cast<KTRecipeClassViewController *>(navigation.topViewController()) != nullptr;
            },
            [stepOf, arrange](KTMainNavController &navigation) {
                auto *player = qobject_cast<KTRecipeClassViewController *>(navigation.topViewController());
                if (!player || !player->recipe())
                    return false;
                const int step = stepOf(*player->recipe());
                if (player->currentStep() != step && player->currentCell())
                    player->setCurrentStep(step, true);
                // Playing a little while, so the picture has the video's frame.
                auto *cell = player->currentStep() == step ? player->currentCell() : nullptr;
                if (!cell || !cell->videoPlayer() || cell->videoPlayer()->property("position").toLongLong() <= 300)
                    return false;
                return !arrange || arrange(*player);
            }};
}

KTTour::Stop KTTourPlayerStops::classPlayer(MainScreen mainScreen, const QString &suffix, int step)
{
    return classPlayer(mainScreen, suffix, [step](const KTRecipe &) { return step; });
}

KTTour::Stop KTTourPlayerStops::withStepsPanel(MainScreen mainScreen)
{
    return classPlayer(mainScreen, QStringLiteral("-steps"), [](const KTRecipe &) { return 2; },
                       openPanel([](KTRecipeClassViewController &player) -> KTMenuViewController * { return player.stepsMenu(); }));
}

KTTour::Stop KTTourPlayerStops::withIngredientsPanel(MainScreen mainScreen)
{
    return classPlayer(mainScreen, QStringLiteral("-ingredients"), [](const KTRecipe &) { return 1; },
                       openPanel([](KTRecipeClassViewController &player) -> KTMenuViewController * { return player.ingredientsMenu(); }));
}

KTTour::Stop KTTourPlayerStops::withStepTimer(MainScreen mainScreen)
{
    auto started = std::make_shared<QElapsedTimer>();
    return classPlayer(mainScreen, QStringLiteral("-timer"), firstTimedStep, [started](KTRecipeClassViewController &player) {
        if (started->isValid())
            return started->elapsed() > panelSettleMs;
        // Started as the step's own button starts it, and left running: the tour ends here.
        const auto step = player.currentCell() ? player.currentCell()->recipeStep() : nullptr;
        const auto duration = step ? KTStepDuration::read(step->desc().value_or(QString())) : std::nullopt;
        if (!duration)
            return false;
        KTStepTimers::shared().start(player.recipe()->name().value_or(QString()), step->index(), *duration);
        started->start();
        return false;
    });
}
