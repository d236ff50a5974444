// The detail's offer to continue a class where it was left, beside playing it from the start.
#include "screens/KTRecipeDetailViewController.h"

#include "model/KTRecipe.h"
#include "model/KTRecipeStep.h"
#include "presentation/KTNotificationObserver.h"
#include "screens/KTMainViewController.h"

// Works out whether there is a step to continue at, and runs again on each resume notification.
// Only a downloaded recipe with a step in range whose index() is above 0 gives an offer; otherwise
// both values stay 0.
void KTRecipeDetailViewController::updateResume()
{
    if (!resumeObserver)
        resumeObserver = new KTNotificationObserver(this, KTRecipe::resumeNotification,
                                                    [this](const KTNotification &) { updateResume(); });
    int position = 0;
    int number = 0;
    if (_recipe) {
        resumeObserver->observe(_recipe.get());
        const auto step = _recipe->isDownloaded() ? _recipe->stepToResume() : std::nullopt;
        const auto steps = step ? _recipe->orderedSteps() : QList<std::shared_ptr<KTRecipeStep>>();
        if (step && *step < steps.size() && steps.at(*step)->index() > 0) {
            position = *step;
            number = steps.at(*step)->index();
        }
    } else {
        resumeObserver->stop();
    }
    // Stored before the early return, since the position can change while the number shown stays
    // the same. The position is the place in orderedSteps(), the number is that step's own
    // index().
    resumePosition = position;
    if (number == resumeNumber)
        return;
    resumeNumber = number;
    emit resumeChanged();
}

void KTRecipeDetailViewController::_onContinuePress()
{
    // A resumeNumber of 0 means there is no offer.
    if (resumeNumber == 0 || !_recipeIsDownloadComplete())
        return;
    _pause();
    if (_delegate)
        _delegate->showRecipeClass(_recipe, resumePosition);
}
