#include "KTTourOrderStops.h"

#include "KTCheckoutSummaryViewController.h"
#include "KTCheckoutViewController.h"
#include "KTMainViewController.h"
#include "KTRecipeDetailViewController.h"
#include "presentation/KTAlertView.h"
#include "presentation/KTMainNavController.h"
#include "presentation/KTView.h"
#include "ordering/KTPurchaseManager.h"
#include "core/KTDataManager.h"
#include "server/KTServerDataManager.h"
#include "account/KTAddress.h"
#include "account/KTDeliveryWindow.h"
#include "account/KTSession.h"
#include "account/KTUser.h"
#include "model/KTRecipe.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>

namespace {
// Runs the event loop until `done` holds or 10 s have passed.
bool within10s(const std::function<bool()> &done)
{
    const QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}
}

bool KTTourOrderStops::signIn()
{
    if (!KTDataManager::isLoggedIn())
        KTServerDataManager::login(QStringLiteral("fb-test-tour"), nullptr);
    return within10s([] { return KTDataManager::isLoggedIn(); });
}

// The checkout at one of its steps, with this week's first kit in the cart and the service's
// TENOFF promotion in the summary once the service has answered. The later steps are pushed
// straight onto the steps' stack.
KTTour::Stop KTTourOrderStops::checkoutStep(const QString &suffix, QStringList steps)
{
    return {QStringLiteral("KTCheckoutViewController") + suffix,
            [steps](KTMainNavController &navigation) {
                if (KTRecipe::currentWeek().isEmpty())
                    return false;
                KTPurchaseManager::emptyCart();
                KTPurchaseManager::addToCart(KTRecipe::currentWeek().first(), 1);
                KTServerDataManager::discount(QStringLiteral("TENOFF"), [](const std::shared_ptr<KTApiError> &error) {
                    if (!error)
                        KTPurchaseManager::discount(KTDataManager::session()->user()->discount);
                });
                // The delivery step reads the windows when it loads: the earlier stops fetch them.
                KTServerDataManager::deliveryWindows(QStringLiteral("10001"), nullptr);
                if (!navigation.pushScreen(QStringLiteral("KTCheckoutViewController"), false))
                    return false;
                auto *checkout = qobject_cast<KTCheckoutViewController *>(navigation.topViewController());
                if (!checkout || !checkout->stepsNavigation())
                    return false;
                for (const QString &step : steps) {
                    if (!checkout->stepsNavigation()->pushScreen(step, false))
                        return false;
                }
                return true;
            },
            [](KTMainNavController &navigation) {
                auto *summary = navigation.topViewController()->findChild<KTCheckoutSummaryViewController *>();
                if (!summary || !KTPurchaseManager::discount())
                    return false;
                summary->refresh();
                return true;
            }};
}

// The order area of this week's first class: its detail's page scrolled to the end, where the
// embedded order screen shows the class's price, kit and pantry options.
KTTour::Stop KTTourOrderStops::recipeOrder(MainScreen mainScreen)
{
    return {QStringLiteral("KTRecipeOrderViewController"),
            [mainScreen](KTMainNavController &navigation) { return mainScreen(navigation) && !KTRecipe::currentWeek().isEmpty(); },
            [](KTMainNavController &navigation) {
                auto *main = qobject_cast<KTMainViewController *>(navigation.topViewController());
                auto *detail = main ? main->findChild<KTRecipeDetailViewController *>() : nullptr;
                if (!detail || !detail->orderViewController() || !detail->scrollView())
                    return false;
                if (!main->isDetailViewShowing() || !detail->recipe()) {
                    main->showDetailViewForRecipe(KTRecipe::currentWeek().first());
                    return false;
                }
                if (KTView(detail->imageView()).animationsInFlight() > 0)
                    return false;
                const QPointF end = detail->scrollView()->maximumContentOffset();
                if (detail->scrollView()->contentOffset() == end && end.y() > 0)
                    return true;
                detail->scrollView()->setContentOffset(end);
                return false;
            }};
}

// The confirmation of an order the tour places with the service as its test account: this
// week's first kit to an address the service delivers to, with its test card, in the first
// window; the purchase manager shows the alert once the service has taken the order.
KTTour::Stop KTTourOrderStops::checkoutConfirmation(MainScreen mainScreen)
{
    return {QStringLiteral("KTCheckoutViewController-confirmation"),
            [mainScreen](KTMainNavController &navigation) {
                if (!mainScreen(navigation) || KTRecipe::currentWeek().isEmpty() || !signIn())
                    return false;
                const auto user = KTDataManager::session()->user();
                user->deliveryWindows.clear();
                KTServerDataManager::deliveryWindows(QStringLiteral("10001"), nullptr);
                if (!within10s([&] { return !user->deliveryWindows.isEmpty(); }))
                    return false;
                KTAddress &shipping = *user->shipping();
                shipping.firstName = QStringLiteral("Ada");
                shipping.lastName = QStringLiteral("Lovelace");
                shipping.street = QStringLiteral("1 Main St");
                shipping.city = QStringLiteral("New York");
                shipping.province = QStringLiteral("NY");
                shipping.postalCode = QStringLiteral("10001");
                shipping.phone = QStringLiteral("2125550100");
                user->billing()->fromDictionary(shipping.toDictionary());
                KTPurchaseManager::discount(nullptr);
                KTPurchaseManager::emptyCart();
                KTPurchaseManager::addToCart(KTRecipe::currentWeek().first(), 1);
                KTPurchaseManager::paymentInfo(QVariantMap{{QStringLiteral("cc_num"), QStringLiteral("4242424242424242")},
                                                           {QStringLiteral("cc_cvc"), QStringLiteral("123")},
                                                           {QStringLiteral("cc_exp"), QStringList{QStringLiteral("12"), QStringLiteral("39")}}});
                KTPurchaseManager::checkoutAndDeliverOn(QDateTime::currentDateTimeUtc(), *user->deliveryWindows.first(),
                                                        [](bool, const std::shared_ptr<KTApiError> &) {});
                return true;
            },
            [](KTMainNavController &) { return !KTAlertView::openAlerts().isEmpty(); }};
}
