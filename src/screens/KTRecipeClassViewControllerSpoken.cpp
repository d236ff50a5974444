/*
 * Builds the current step's text: empty without a valid step, the recipe's name on the title page,
 * a filled-in localized template elsewhere.
 */
#include "KTRecipeClassViewController.h"

#include "model/KTRecipe.h"
#include "model/KTRecipeStep.h"
#include "platform/KTLocalized.h"

QString KTRecipeClassViewController::currentStepText() const
{
    if (_currentStep < 0 || _currentStep >= _steps.size())
        return {};
    const auto &step = _steps.at(_currentStep);
    // The first page is the class's title page, without a number.
    if (step->index() == 0)
        return recipeName();
    // The title page is not counted, so 8 entries give a total of 7.
    return KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "CLASS_STEP_SPOKEN"))
        .arg(step->index())
        .arg(_steps.size() - 1)
        .arg(step->desc().value_or(QString()));
}
