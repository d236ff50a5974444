#pragma once

#include "presentation/KTMenuViewController.h"

#include <memory>

class KTRecipe;

// A side panel of the class player, bound to the recipe it lists. On a phone the player is
// turned a quarter turn, so the panel runs along the parent's height and always keeps a
// 34-point strip in view; a tablet places it as any other panel.
class KTRecipeMenuViewController : public KTMenuViewController
{
    Q_OBJECT
    QML_ELEMENT

public:
    static constexpr int kStripWidth = 34;

    explicit KTRecipeMenuViewController(QQuickItem *parent = nullptr);

    const std::shared_ptr<KTRecipe> &recipe() const { return shownRecipe; }
    virtual void setRecipe(const std::shared_ptr<KTRecipe> &recipe);

protected:
    void _updateBounds() override;

private:
    // The parent's height as its own parent sees it, turn included, as a frame is measured.
    int turnedParentHeight() const;

    std::shared_ptr<KTRecipe> shownRecipe;
    // The layout is chosen once, by the idiom the panel was made under.
    bool phoneLayout;
};
