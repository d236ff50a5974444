// The class player continued where it was left: it opens at a given step, and keeps the step
// each change reaches as the recipe's resume point.
#include "screens/KTRecipeClassViewController.h"

#include "model/KTRecipe.h"

#include <QMetaObject>

void KTRecipeClassViewController::showStartStep()
{
    const int step = _start_step;
    if (step <= 0 || step >= _steps.size() || !_steps_view) {
        setCurrentStep(0);
        return;
    }
    // The pages rest at the step first, so that its page is there when it becomes current.
    _steps_view->setContentOffset(QPointF(0, restingOffset(step)), false);
    if (QQuickItem *pages = _steps_view->view())
        QMetaObject::invokeMethod(pages, "forceLayout");
    setCurrentStep(step);
}

void KTRecipeClassViewController::recordStepReached()
{
    if (_recipe)
        _recipe->recordStepReached(_currentStep);
}
