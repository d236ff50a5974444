#pragma once

#include <QRectF>

#include <functional>
#include <memory>

class KTMainViewController;
class KTRecipe;
class QQuickItem;

// What the main screen asks of the recipe detail screen it hosts in its detail container.
// The detail screen implements it; a screen that does not is never used as the detail.
class KTRecipeDetail
{
public:
    virtual ~KTRecipeDetail() = default;

    // The main screen's back button, whose press closes the detail from now on.
    virtual void setBackBtn(QQuickItem *button) = 0;
    // The hosting main screen, held weakly.
    virtual void setDelegate(KTMainViewController *mainScreen) = 0;
    // The recipe shown, or none.
    virtual void setRecipe(const std::shared_ptr<KTRecipe> &recipe) = 0;
    // Opens with the picture growing out of `frame` (the container's coordinates); a null
    // rectangle means no origin.
    virtual void showWithFrame(const QRectF &frame) = 0;
    // Closes; `completion` runs once the closing animation has ended.
    virtual void hide(std::function<void()> completion) = 0;
};
