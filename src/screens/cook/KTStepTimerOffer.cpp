/*
 * Derives a timer offer from the step shown by a cell. setCell() follows the cell's step changes,
 * and read() takes the step number, recipe name and duration from it in one go. The button texts
 * and start() then work from these stored values, with an empty duration meaning no offer.
 */
#include "KTStepTimerOffer.h"

#include "cookmode/KTStepDuration.h"
#include "cookmode/KTStepTimers.h"
#include "model/KTRecipe.h"
#include "model/KTRecipeStep.h"
#include "platform/KTLocalized.h"

KTStepTimerOffer::KTStepTimerOffer(QObject *parent)
    : QObject(parent)
{
}

void KTStepTimerOffer::setCell(KTStepByStepCell *cell)
{
    if (cell == _cell)
        return;
    // Without this, step changes in the cell left behind would still trigger read().
    if (_cell)
        disconnect(_cell, nullptr, this, nullptr);
    _cell = cell;
    if (_cell)
        connect(_cell, &KTStepByStepCell::recipeStepChanged, this, &KTStepTimerOffer::read);
    read();
}

void KTStepTimerOffer::read()
{
    const auto step = _cell ? _cell->recipeStep() : nullptr;
    stepNumber = step ? step->index() : 0;
    const auto recipe = step ? step->recipe() : nullptr;
    recipeName = recipe ? recipe->name().value_or(QString()) : QString();
    // The description is read only for a step numbered above 0; a missing description is read as
    // an empty text.
    duration = step && stepNumber > 0 ? KTStepDuration::read(step->desc().value_or(QString())) : std::nullopt;
    emit offerChanged();
}

QString KTStepTimerOffer::buttonText() const
{
    if (!duration)
        return QString();
    return KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "STEP_TIMER_BUTTON")).arg(KTStepDuration::clockText(*duration));
}

QString KTStepTimerOffer::accessibleName() const
{
    if (!duration)
        return QString();
    return KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "STEP_TIMER_BUTTON_ACCESSIBLE"))
        .arg(KTStepDuration::clockText(*duration));
}

int KTStepTimerOffer::start()
{
    if (!duration)
        return 0;
    return KTStepTimers::shared().start(recipeName, stepNumber, *duration);
}
