#pragma once

#include "KTProduct.h"

class KTRecipe;

// A pantry product offered with a recipe's ingredient kit.
class KTPantry : public KTApiEntity<KTPantry, KTProduct>
{
public:
    static constexpr char className[] = "KTPantry";

    QList<std::shared_ptr<KTRecipe>> recipes() const;
};
