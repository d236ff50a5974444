// One order from start to end as a person places it, against the development service: a sample
// recipe's detail, a pantry option, the sign-in panel on the way to checkout, the shipping form
// with its postal-code check, the card, a promotion code, a delivery slot and Done pressed twice.
// The service records exactly one order with the body the app builds, the person lands back on
// the recipe, and no card data is left in memory, in the data folder or in the log.
#include "CheckoutFixture.h"
#include "MainScreenFixture.h"

#include "account/KTDiscount.h"
#include "screens/KTCheckoutBillingViewController.h"
#include "screens/KTCheckoutDeliveryViewController.h"
#include "screens/KTCheckoutPantryViewController.h"
#include "screens/KTCheckoutShippingViewController.h"
#include "screens/KTCheckoutSummaryViewController.h"
#include "screens/KTCheckoutViewController.h"
#include "screens/KTLoginModal.h"
#include "screens/KTRecipeDetailViewController.h"
#include "screens/KTRecipeOrderViewController.h"
#include "screens/KTRegistrationViewController.h"
#include "presentation/KTView.h"
#include "app/KTAppDelegate.h"
#include "platform/KTAppPaths.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTimeZone>

#include <cstdlib>

namespace {
// Typed into the billing form and later searched for, byte for byte, in the files and the log, so
// both ends use the same digits.
constexpr char kCard[] = "4242424242424242";

// Qt's message handler is a plain function pointer and its lambda can capture nothing, so the
// lines need a static home.
QStringList &loggedLines()
{
    static QStringList lines;
    return lines;
}

// Every debug line of the app's categories, kept while it lives.
class LogCapture
{
public:
    LogCapture()
    {
        loggedLines().clear();
        // Debug output has to be on, or the later search of the log would have little to look
        // through.
        QLoggingCategory::setFilterRules(QStringLiteral("savorlane.*.debug=true"));
        // Messages are kept here and not passed on to the previous handler, which the destructor
        // puts back.
        previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) { loggedLines().append(text); });
    }
    ~LogCapture()
    {
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
    }

private:
    QtMessageHandler previous = nullptr;
};

// Helpers for walking the order through its screens: they pick a recipe, wait for a screen to
// stand still and tell which checkout step is on top.
class OrderJourney : public CheckoutTest
{
protected:
    // The first sample recipe that offers pantry options.
    static std::shared_ptr<KTRecipe> recipeWithPantry()
    {
        // A promo recipe is passed over even when it has pantry options; with no match the null
        // result stops the test at its first check.
        for (const auto &recipe : KTRecipe::all()) {
            if (!recipe->pantry().isEmpty() && !recipe->isPromo())
                return recipe;
        }
        return nullptr;
    }

    // Waits until the item stops moving (pushes and the panel slide in over a quarter second), so
    // a press lands where the button is drawn.
    static bool atRest(QQuickItem *item)
    {
        // The position is taken in the scene, so a slide of any parent counts as movement too, not
        // just the item's own.
        QPointF last = item->mapToScene(QPointF());
        // Two equal samples 50 ms apart count as rest. Sixty samples give up after about 3 s, and
        // the caller's ASSERT then fails.
        for (int sample = 0; sample < 60; ++sample) {
            QTest::qWait(50);
            const QPointF now = item->mapToScene(QPointF());
            if (now == last)
                return true;
            last = now;
        }
        return false;
    }

    // Null while there is no checkout, no steps stack or a different step on top, so the same call
    // serves as the condition to poll and as the way to get the screen.
    template <class Screen>
    static Screen *stepShown(KTCheckoutViewController *checkout)
    {
        KTMainNavController *steps = checkout ? checkout->stepsNavigation() : nullptr;
        return steps ? qobject_cast<Screen *>(steps->topViewController()) : nullptr;
    }
};
}

TEST_F(OrderJourney, ASignedOutPersonOrdersAKitOnceAndNoCardDataStays)
{
    // Signed out first, so that checkout has to ask for an account on the way.
    signOutLocally();
    ASSERT_TRUE(importSampleCatalogue());
    const auto recipe = recipeWithPantry();
    ASSERT_TRUE(recipe) << "the sample catalogue offers pantry options";
    const QStringList events{QStringLiteral("OrderStart"), QStringLiteral("OrderBilling"), QStringLiteral("OrderDelivery"),
                             QStringLiteral("OrderComplete")};
    // Events may have been counted before this order, so the end compares each one with its own
    // starting count.
    QList<int> before;
    for (const QString &event : events)
        before.append(analyticsEvents(event));
    QStringList confirmations;
    // Takes the place of the alert on screen and records the title alone. It refers to a local
    // list, so it is taken out again at the end.
    KTPurchaseManager::setAlertPresenter([&](const QString &title, const QString &, const QString &) { confirmations << title; });
    // Starts after the catalogue's import, so the captured lines belong to the journey itself.
    LogCapture log;

    MainScreenWindow host;
    host.show();
    KTRecipeDetailViewController *detail = nullptr;
    // The detail controller is a child of the main screen before any recipe is shown; the poll's
    // lambda both finds it and stores it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (detail = host.main->findChild<KTRecipeDetailViewController *>()) != nullptr; }, 5000));
    KTMainNavController *stack = host.window.navigation();
    // The sign-in panel is pushed on this window's own stack, and the completion is moved along so
    // that checkout can go on after the sign-up.
    KTAppDelegate::setLoginModalPresenter([stack](KTAppDelegate::LoginCompletion done) { KTLoginModal::show(*stack, std::move(done)); });
    host.main->showDetailViewForRecipe(recipe);
    // Waits for the recipe to be set and the picture's animations to finish, so the order part is
    // read in its settled state.
    ASSERT_TRUE(QTest::qWaitFor([&] { return detail->recipe() == recipe && KTView(detail->imageView()).animationsInFlight() == 0; }, 5000));
    KTRecipeOrderViewController *order = detail->orderViewController();
    ASSERT_TRUE(order && order->pantryList());
    ASSERT_EQ(order->recipe(), recipe);
    order->pantryList()->_onRowPress(0);
    // Showing the detail has put the kit in the cart already; the row press adds the option, which
    // makes two.
    ASSERT_EQ(KTPurchaseManager::cartSize(), 2) << "the kit and one pantry option";

    // Checkout asks for an account first; signing up goes on to the shipping form.
    order->_onCheckoutPress();
    // A QPointer turns null when the panel is deleted, which happens outside the test's control.
    QPointer<KTRegistrationViewController> panel;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (panel = stack->findChild<KTRegistrationViewController *>()) != nullptr; }, 3000));
    // The process id in the address keeps runs from signing up with the same account.
    type(panel, QStringLiteral("signUpEmail"), QStringLiteral("journey%1@example.test").arg(QCoreApplication::applicationPid()));
    type(panel, QStringLiteral("signUpPassword"), QStringLiteral("longpassword"));
    ASSERT_TRUE(atRest(panel));
    ASSERT_TRUE(host.window.click(panel, QStringLiteral("signUpButton")));
    QPointer<KTCheckoutViewController> checkout;
    // The cast gives null until checkout is on top. If it never comes, the failure prints the
    // alerts the app raised, which tell why.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (checkout = qobject_cast<KTCheckoutViewController *>(stack->topViewController())); }, 10000))
        << alertTexts().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return stepShown<KTCheckoutShippingViewController>(checkout) != nullptr; }, 5000));

    auto *shipping = stepShown<KTCheckoutShippingViewController>(checkout);
    ASSERT_TRUE(atRest(shipping));
    // Each pair is a field's name in the form and the text typed into it; the zip, notes and first
    // name are looked for again in the recorded order.
    const QList<std::pair<QString, QString>> address{{QStringLiteral("first"), QStringLiteral("Ada")},
                                                     {QStringLiteral("last"), QStringLiteral("Lovelace")},
                                                     {QStringLiteral("street"), QStringLiteral("1 Main St")},
                                                     {QStringLiteral("city"), QStringLiteral("New York")},
                                                     {QStringLiteral("state"), QStringLiteral("NY")},
                                                     {QStringLiteral("zip"), QStringLiteral("10001")},
                                                     {QStringLiteral("phone"), QStringLiteral("2125550100")},
                                                     {QStringLiteral("notes"), QStringLiteral("Ring twice")}};
    for (const auto &[name, text] : address)
        type(shipping, name, text);
    // As the form's Next button at the end of its page does (on a phone the page scrolls to it).
    shipping->submit();
    // The next step on top is the sign that the form was accepted; a refused address leaves
    // shipping there and shows up in the alerts.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stepShown<KTCheckoutBillingViewController>(checkout) != nullptr; }, 10000))
        << alertTexts().join(QLatin1Char('\n')).toStdString();

    auto *billing = stepShown<KTCheckoutBillingViewController>(checkout);
    ASSERT_TRUE(atRest(billing));
    // Only the name and card are typed. No street is entered, and the order's billing address is
    // later expected to carry the shipping one.
    type(billing, QStringLiteral("first"), QStringLiteral("Ada"));
    type(billing, QStringLiteral("last"), QStringLiteral("Lovelace"));
    type(billing, QStringLiteral("cc_num"), QString::fromLatin1(kCard));
    type(billing, QStringLiteral("cc_exp"), QStringLiteral("12/39"));
    type(billing, QStringLiteral("cc_cvc"), QStringLiteral("123"));
    billing->_onSecondaryNext();
    ASSERT_TRUE(QTest::qWaitFor([&] { return stepShown<KTCheckoutDeliveryViewController>(checkout) != nullptr; }, 5000))
        << alertTexts().join(QLatin1Char('\n')).toStdString();

    // The summary belongs to the checkout and is not one of its steps, so it is found as a child
    // and not through stepShown().
    auto *summary = checkout->findChild<KTCheckoutSummaryViewController *>();
    ASSERT_TRUE(summary);
    summary->_onPromoPress();
    ASSERT_TRUE(summary->promoAlert());
    summary->promoAlert()->setText(QStringLiteral("TENOFF"));
    // Button 1 submits the code; awaitIdle() then lets the answer arrive before the discount is
    // read.
    summary->promoAlert()->_onButtonPress(1);
    awaitIdle();
    ASSERT_TRUE(KTPurchaseManager::discount());

    auto *delivery = stepShown<KTCheckoutDeliveryViewController>(checkout);
    // The slot's cell appears only once the table has its rows, so tapping waits for the first row
    // of the first section.
    ASSERT_TRUE(QTest::qWaitFor([&] { return delivery->tableView()->cellForRowAtIndexPath({0, 0}) != nullptr; }, 3000));
    delivery->tableView()->cellWasTapped({0, 0});
    ASSERT_TRUE(delivery->selectedWindow());
    // Copied before Done is pressed, for comparing with the order's body afterwards.
    const QString windowId = delivery->selectedWindow()->ID().value_or(QString());
    // No event loop turn runs between the two presses, so the second comes before any answer to
    // the first.
    delivery->_onDonePress();
    delivery->_onDonePress();
    awaitIdle();

    const QJsonArray orders = server->placedOrders();
    ASSERT_EQ(orders.size(), 1) << "two presses in one turn place one order";
    // A single request shows that the app itself held back the second press, and not that the
    // service merged two.
    EXPECT_EQ(apiCalls(QStringLiteral("POST"), QStringLiteral("checkout")), 1);
    const QJsonObject body = orders.first().toObject().value(QStringLiteral("order")).toObject();
    const QJsonArray lines = body.value(QStringLiteral("line_items")).toArray();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.at(0).toObject().value(QStringLiteral("product_variant")).toString(), recipe->pantry().first()->lineitem_uuid().value_or(QString()))
        << "the lines go last added first";
    EXPECT_EQ(lines.at(1).toObject().value(QStringLiteral("product_variant")).toString(), recipe->lineitem_uuid().value_or(QString()));
    for (const QJsonValue &line : lines)
        EXPECT_EQ(line.toObject().value(QStringLiteral("quantity")).toInt(), 1);
    // The order names the discount by its uuid, not by the code that was typed.
    EXPECT_EQ(body.value(QStringLiteral("discount")).toString(), KTDataManager::session()->user()->discount->uuid().value_or(QString()));
    // Going through a variant lets the id compare equal whether the JSON holds it as a number or
    // as text.
    EXPECT_EQ(body.value(QStringLiteral("delivery_window")).toVariant().toString(), windowId);
    // The slot's day as UTC text: now, or this time tomorrow.
    const QString day = body.value(QStringLiteral("delivery_date")).toObject().value(QStringLiteral("data")).toString();
    QDateTime sent = QDateTime::fromString(day, Qt::ISODate);
    // Text without a zone is parsed as local time. setTimeZone() keeps the clock reading and only
    // declares it UTC, so the difference below does not shift with the machine's zone.
    sent.setTimeZone(QTimeZone::utc());
    const qint64 ahead = QDateTime::currentDateTimeUtc().secsTo(sent);
    // 86400 s is one day, and 300 s allows for the time the test takes. A slot for tomorrow sent 8
    // s ago gives 86392, which is 8 off and passes.
    EXPECT_TRUE(std::abs(ahead) < 300 || std::abs(ahead - 86400) < 300) << day.toStdString();
    const QJsonObject shipTo = body.value(QStringLiteral("shipping_address")).toObject();
    EXPECT_EQ(shipTo.value(QStringLiteral("postal_code")).toString(), QStringLiteral("10001"));
    EXPECT_EQ(shipTo.value(QStringLiteral("first_name")).toString(), QStringLiteral("Ada"));
    EXPECT_EQ(body.value(QStringLiteral("billing_address")).toObject().value(QStringLiteral("street")).toString(),
              QStringLiteral("1 Main St"))
        << "billing same as shipping";
    EXPECT_EQ(body.value(QStringLiteral("shipping_notes")).toString(), QStringLiteral("Ring twice"));
    const QJsonObject payment = orders.first().toObject().value(QStringLiteral("payment")).toObject();
    // The service's record keeps the last four digits only, enough to show that the typed card
    // arrived.
    EXPECT_EQ(payment.value(QStringLiteral("cc_num")).toString(), QStringLiteral("************4242"));

    // Comparing the whole list also catches a second confirmation, which the second press could
    // have raised.
    EXPECT_EQ(confirmations, QStringList{tr("CHECKOUT_SUCCESS_TITLE")});
    // Checkout may be deleted or merely popped when this is polled, and either one counts as gone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return checkout.isNull() || !stack->viewControllers().contains(checkout.data()); }, 5000));
    EXPECT_EQ(stack->topViewController(), host.main) << "back where the order started";
    EXPECT_TRUE(host.main->isDetailViewShowing());
    EXPECT_EQ(detail->orderViewController()->recipe(), recipe);
    // The order took the pantry option with it; the detail, shown again, keeps its kit ready.
    ASSERT_EQ(KTPurchaseManager::cartSize(), 1);
    EXPECT_FALSE(KTPurchaseManager::inCart(recipe->pantry().first()));
    // The payment details are dropped once the order is placed; the user keeps just the last four
    // digits.
    EXPECT_FALSE(KTPurchaseManager::paymentInfo());
    EXPECT_EQ(KTDataManager::session()->user()->ccNumber, std::optional(QStringLiteral("4242")));
    // Exactly one more of each, so neither the sign-up on the way nor the second Done press
    // reports a stage twice.
    for (qsizetype i = 0; i < events.size(); ++i)
        EXPECT_EQ(analyticsEvents(events.at(i)), before.at(i) + 1) << events.at(i).toStdString();

    // Nothing the app wrote or logged holds the card number or its security code.
    QDirIterator files(KTAppPaths::dataRoot(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    // Every file under the data folder is read whole, hidden ones and subfolders included; one
    // that cannot be opened fails the test, since its content would go unchecked.
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        const QByteArray content = file.readAll();
        EXPECT_FALSE(content.contains(kCard)) << file.fileName().toStdString();
        // The field's name is searched for because the typed code, 123, is short enough to turn up
        // by chance in unrelated data.
        EXPECT_FALSE(content.contains("cc_cvc")) << file.fileName().toStdString();
    }
    const QString logged = loggedLines().join(QLatin1Char('\n'));
    // An empty capture would make the two checks below pass without proving anything.
    EXPECT_FALSE(loggedLines().isEmpty()) << "the debug categories were on";
    EXPECT_FALSE(logged.contains(QLatin1String(kCard)));
    EXPECT_FALSE(logged.contains(QLatin1String("cc_cvc")));

    // Both presenters hold on to this test's locals, the confirmations list and the window's
    // stack, so they are removed before those go.
    KTPurchaseManager::setAlertPresenter(nullptr);
    KTAppDelegate::setLoginModalPresenter(nullptr);
}
