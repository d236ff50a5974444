#pragma once

#include <memory>

class KTRecipe;

// What the main screen hands the class player its "SegueToClass" opens.
class KTRecipePlayer
{
public:
    virtual ~KTRecipePlayer() = default;
    virtual void setRecipe(const std::shared_ptr<KTRecipe> &recipe) = 0;
};
