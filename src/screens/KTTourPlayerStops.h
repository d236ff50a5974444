#pragma once

#include "presentation/KTTour.h"

#include <functional>
#include <memory>

class KTMainNavController;
class KTMainViewController;
class KTRecipe;
class KTRecipeClassViewController;

// The tour's stops in the class player: on a step, with a side panel open, and with a step
// timer running.
namespace KTTourPlayerStops {
// The main screen on top of the tour's stack, pushed when it is not there.
using MainScreen = KTMainViewController *(*)(KTMainNavController &);
// What a stop arranges in the player once its step plays; true once it is worth a picture.
using Arrange = std::function<bool(KTRecipeClassViewController &)>;

// The class the player stops play, downloaded through the queue first (30 s at most); null
// when it cannot be had.
std::shared_ptr<KTRecipe> tourClass();

// The step is asked for once the class is there (the catalogue syncs after the stops are made).
using StepOf = std::function<int(const KTRecipe &)>;

KTTour::Stop classPlayer(MainScreen mainScreen, const QString &suffix, StepOf step, Arrange arrange = {});
KTTour::Stop classPlayer(MainScreen mainScreen, const QString &suffix, int step);
KTTour::Stop withStepsPanel(MainScreen mainScreen);
KTTour::Stop withIngredientsPanel(MainScreen mainScreen);
// The player on the class's first step that names a time, with that step's timer running.
KTTour::Stop withStepTimer(MainScreen mainScreen);
}
