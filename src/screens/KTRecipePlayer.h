#pragma once

#include <memory>

class KTRecipe;

// What the main screen hands the class player its "SegueToClass" opens.
class KTRecipePlayer
{
public:
    virtual ~KTRecipePlayer() = default;
    virtual void setRecipe(const std::shared_ptr<KTRecipe> &recipe) = 0;
    // The step (a position among the ordered steps) the player opens at; 0, the opening step,
    // unless the class is continued where it was left.
    virtual void setStartStep(int step) = 0;
};
