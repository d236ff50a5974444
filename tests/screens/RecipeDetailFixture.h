#pragma once

#include "MainScreenFixture.h"
#include "RemoteScreenTest.h"
#include "screens/KTRecipeDetailViewController.h"
#include "presentation/KTAlertView.h"
#include "platform/KTAnalytics.h"

#include <QElapsedTimer>
#include <QFile>

// The main screen with the detail screen its scene embeds, against the development service
// (every recipe's hype and thumbnail come from its content server).
class RecipeDetailTest : public RemoteScreenTest
{
protected:
    struct Screen {
        explicit Screen(KTIdiom idiom = KTIdiom::Phone)
            : host(idiom)
        {
            host.show();
            // The main screen embeds its detail once its first frame is on screen.
            embedded = QTest::qWaitFor([&] { return (detail = host.main->findChild<KTRecipeDetailViewController *>()) != nullptr; }, 5000);
        }
        // Opens the recipe as a tap on a card at `frame` does, and waits until it rests.
        bool open(const std::shared_ptr<KTRecipe> &recipe, const QRectF &frame = {})
        {
            host.main->showDetailViewForRecipe(recipe, frame);
            return QTest::qWaitFor([&] { return pictureFrame() == detail->restingFrame() && !animating(); }, 5000);
        }
        // Closes as the back button does, and waits until the main screen hid the container.
        bool close()
        {
            host.main->showDetailView(false);
            return QTest::qWaitFor([&] { return !host.main->isDetailViewShowing(); }, 5000);
        }
        QRectF pictureFrame() const { return KTView(detail->imageView()).frame(); }
        qreal pictureAlpha() const { return KTView(detail->imageView()).alpha(); }
        bool animating() const { return KTView(detail->imageView()).animationsInFlight() > 0; }
        qreal offset() const { return detail->scrollView()->contentOffset().y(); }

        MainScreenWindow host;
        KTRecipeDetailViewController *detail = nullptr;
        bool embedded = false;
    };

    // A recipe in the store; its hype is the content server's, which has none for it.
    static std::shared_ptr<KTRecipe> storedRecipe(const QString &hrid, const QVariantMap &values = {})
    {
        auto recipe = KTRecipe::create();
        recipe->_set(QStringLiteral("hrid"), hrid);
        recipe->_set(QStringLiteral("uuid"), QString(hrid + QStringLiteral("-uuid")));
        recipe->_set(QStringLiteral("name"), hrid);
        recipe->_set(QStringLiteral("isPromo"), false);
        for (auto value = values.cbegin(); value != values.cend(); ++value)
            recipe->_set(value.key(), value.value());
        recipe->save();
        return recipe;
    }

    static QStringList alertTitles()
    {
        QStringList titles;
        for (auto *alert : KTAlertView::openAlerts())
            titles.append(alert->content().title);
        return titles;
    }
};
