// Where a class was left: the step the player last reached, kept with the recipe.
#include "KTRecipe.h"

#include "platform/KTNotificationCenter.h"

const QString KTRecipe::resumeNotification = QStringLiteral("onRecipeResumeUpdate");

std::optional<int> KTRecipe::stepToResume() const
{
    const int step = resumeStep();
    // The steps may have changed since: a point that no longer lies inside the class is ignored.
    if (step <= 0 || step >= steps().size() - 1)
        return std::nullopt;
    return step;
}

void KTRecipe::recordStepReached(int step)
{
    const bool partWay = step > 0 && step < steps().size() - 1;
    const QVariant stored = value(Attribute::resumeStep);
    if (partWay ? stored.isValid() && stored.toInt() == step : !stored.isValid())
        return;
    set(Attribute::resumeStep, partWay ? QVariant(step) : QVariant());
    save();
    KTNotificationCenter::defaultCenter().post(resumeNotification, this);
}
