#pragma once

#include "presentation/KTView.h"
#include "screens/KTRecipeDetailViewController.h"
#include "model/KTRecipe.h"
#include "DevServer.h"
#include "SceneWindow.h"

#include <QTest>

// The recipe detail pushed into `window` with a recipe of `name` over the sample still, shown
// and waited for until its picture rests; nullptr when it never came to rest.
inline KTRecipeDetailViewController *showRecipeDetailAtRest(SceneWindow &window, const QString &name, bool promo)
{
    auto *detail = qobject_cast<KTRecipeDetailViewController *>(window.push(QStringLiteral("KTRecipeDetailViewController")));
    if (!detail)
        return nullptr;
    auto recipe = KTRecipe::create();
    recipe->_set(QStringLiteral("name"), name);
    recipe->_set(QStringLiteral("isPromo"), promo);
    recipe->_set(QStringLiteral("imageFile"), QString(DevServer::sampleCatalogue() + QStringLiteral("/content/roast/chicken/lemon/beauty.jpg")));
    detail->setRecipe(recipe);
    detail->showWithFrame(QRectF());
    const bool resting = QTest::qWaitFor([&] { return KTView(detail->imageView()).frame() == detail->restingFrame()
                                                      && KTView(detail->imageView()).animationsInFlight() == 0; }, 5000);
    if (!resting)
        return nullptr;
    QTest::qWait(100);
    return detail;
}
