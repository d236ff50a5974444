#pragma once

// What the steps panel asks of its host, the class player: a row tap makes that step the
// current one, scrolling the pages to it when `animated`.
class KTRecipeStepsMenuDelegate
{
public:
    virtual ~KTRecipeStepsMenuDelegate() = default;
    virtual void setCurrentStep(int step, bool animated) = 0;
};
