/*
 * Drives the purchase manager from cart to placed order: cart notifications, totals, the exact
 * order body, submission, and forgetting the card. The manager is used through static calls, so
 * its cart, card and alert presenter outlive a single test and the fixture resets the cart and
 * card first. Tests that submit go through signUp(), then fillOrder(), then
 * checkoutAndDeliverOn(), and drain the main queue before they look at the outcome. Requests go to
 * a test server whose request log and placed orders show what was really sent.
 */
#include "ApiTestSupport.h"

#include "model/KTPantry.h"
#include "model/KTRecipe.h"
#include "account/KTAddress.h"
#include "account/KTDeliveryWindow.h"
#include "account/KTDiscount.h"
#include "account/KTUser.h"
#include "ordering/KTLineItem.h"
#include "ordering/KTPurchaseManager.h"
#include "platform/KTNotificationCenter.h"

#include <QJsonDocument>
#include <QLoggingCategory>

namespace {
// The uuid is built from the type, so type 2 gives "d-2", the value the order body test expects
// under "discount".
std::shared_ptr<KTDiscount> discountOf(int type, int amount)
{
    auto discount = std::make_shared<KTDiscount>();
    discount->fromDictionary({{QStringLiteral("uuid"), QStringLiteral("d-%1").arg(type)},
                              {QStringLiteral("amount"), amount},
                              {QStringLiteral("type"), QVariantMap{{QStringLiteral("id"), type}}}});
    return discount;
}
}

class PurchaseManager : public ApiTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, then the manager. Its cart and card are cleared because
        // they may still hold what an earlier test left.
        ApiTest::SetUp();
        KTPurchaseManager::initialize();
        KTPurchaseManager::emptyCart();
        KTPurchaseManager::paymentInfo(std::nullopt);
        // Prices are in cents: 1999 counts as 19.99 in the cart total. The product named bare has
        // no variant, which gives a null product_variant in an order.
        recipe = KTRecipe::importFromDictionary(json(R"({"uuid": "pm-recipe", "id": "pm-recipe", "name": "Kit",
            "variants": [{"uuid": "pm-rv", "price": 1999}]})"));
        pantry = KTPantry::importFromDictionary(json(R"({"uuid": "pm-pantry", "name": "Salt",
            "variants": [{"uuid": "pm-pv", "price": 500}]})"));
        bare = KTPantry::importFromDictionary(json(R"({"uuid": "pm-bare", "name": "No variant"})"));
        KTDataManager::save();
        // Registered after the cart was emptied, so the fixture's own notifications are not
        // recorded. The observer is given no name and sorts out the two cart notifications itself,
        // which keeps them in one list in the order they were posted.
        observer = KTNotificationCenter::defaultCenter().addObserver(this, QString(), nullptr, [this](const KTNotification &n) {
            if (n.name == KTPurchaseManager::kCartUpdateNotification || n.name == KTPurchaseManager::kLineItemAddNotification)
                posted.append(n.name);
        });
    }
    void TearDown() override { KTNotificationCenter::defaultCenter().removeObserver(this); }

    static QVariantMap json(const char *text) { return QJsonDocument::fromJson(text).toVariant().toMap(); }

    // Signs up a new user whose addresses the service accepts, shipping to 10001.
    static std::shared_ptr<KTUser> signUp()
    {
        // This is the session's own user object, so what is set here is what a later checkout
        // uses. The counter gives each sign-up a different address, as the server would otherwise
        // meet the same buyer twice.
        auto user = KTDataManager::session()->user();
        user->email = QStringLiteral("buyer-%1@example.org").arg(++users);
        user->password = QStringLiteral("longpassword");
        // await() hands back the error of the call, so nullptr means that the registration
        // succeeded.
        EXPECT_EQ(await([&](auto done) { KTServerDataManager::registerUser(user, done); }), nullptr);
        for (const auto &address : {user->shipping(), user->billing()}) {
            address->firstName = QStringLiteral("Ada");
            address->lastName = QStringLiteral("Lovelace");
            address->street = QStringLiteral("1 Main St");
            address->city = QStringLiteral("New York");
            address->province = QStringLiteral("NY");
            address->postalCode = QStringLiteral("10001");
        }
        return user;
    }

    // A kit the service sells in the cart, its windows for 10001 on the user, a good card.
    static void fillOrder(const std::shared_ptr<KTUser> &user)
    {
        // Fetches the catalogue first, since the kit to buy is looked up among the stored recipes
        // afterwards. The delivery windows asked for next end up on the user, where the tests take
        // the first one.
        await([](auto done) { KTServerDataManager::checkForUpdateAndCall(done); });
        ASSERT_EQ(await([](auto done) { KTServerDataManager::deliveryWindows(QStringLiteral("10001"), done); }), nullptr);
        ASSERT_FALSE(user->deliveryWindows.isEmpty());
        const auto recipes = KTRecipe::all();
        const auto sold = std::find_if(recipes.begin(), recipes.end(), [](const auto &recipe) {
            // Recipes whose uuid starts with "pm-" were made by the fixture and are unknown to the
            // service, so an order for them would not do.
            return !recipe->uuid().value_or(QString()).startsWith(QLatin1String("pm-"));
        });
        ASSERT_NE(sold, recipes.end()) << "the service sells no kit";
        // Drops whatever the test had in its cart, then sets the good card. A test that wants
        // another card must set it after this call.
        KTPurchaseManager::emptyCart();
        KTPurchaseManager::addToCart(*sold, 1);
        KTPurchaseManager::paymentInfo(goodCard());
    }

    static QVariantMap goodCard()
    {
        // The expiry is a list of two strings, not one text such as "12/39".
        return {{QStringLiteral("cc_num"), QStringLiteral("4242424242424242")},
                {QStringLiteral("cc_cvc"), QStringLiteral("123")},
                {QStringLiteral("cc_exp"), QStringList{QStringLiteral("12"), QStringLiteral("39")}}};
    }

    static QDateTime inTwoDays() { return QDateTime::currentDateTimeUtc().addDays(2); }

    std::shared_ptr<KTRecipe> recipe;
    std::shared_ptr<KTPantry> pantry, bare;
    QStringList posted;
    KTNotificationCenter::Token observer = 0;
    // Static because gtest builds a new fixture object for each test, and the numbering has to go
    // on across them.
    static inline int users = 0;
};

TEST_F(PurchaseManager, AddingRemovingAndEmptyingPostTheirNotifications)
{
    KTPurchaseManager::addToCart(recipe, 1);
    KTPurchaseManager::addToCart(pantry, 1);
    // Forgets the posts of the first two adds, so the list below is that of the repeated add
    // alone.
    posted.clear();
    KTPurchaseManager::addToCart(recipe, 1);
    EXPECT_EQ(posted, QStringList({QStringLiteral("onCartUpdate"), QStringLiteral("onLineItemAdd"), QStringLiteral("onCartUpdate")}));
    ASSERT_EQ(KTPurchaseManager::cartSize(), 2);
    EXPECT_EQ(KTPurchaseManager::cart().last()->product(), recipe) << "a re-added product moves to the end";

    posted.clear();
    KTPurchaseManager::removeFromCart(bare);
    EXPECT_TRUE(posted.isEmpty()) << "removing what is not there posts nothing";
    EXPECT_TRUE(KTPurchaseManager::inCart(pantry));
    // The kit was added twice with quantity 1 and its line still says 1: adding again replaces the
    // line rather than summing.
    EXPECT_EQ(KTPurchaseManager::lineItemForRecipe(recipe)->quantity(), 1);

    KTPurchaseManager::discount(discountOf(1, 10));
    KTPurchaseManager::emptyCart();
    KTPurchaseManager::emptyCart();
    // Exactly two, one for each emptyCart() call, so setting the discount posted no cart update.
    // Emptying also removed that discount.
    EXPECT_EQ(posted.count(QStringLiteral("onCartUpdate")), 2) << "an empty cart still announces itself";
    EXPECT_FALSE(KTPurchaseManager::discount());
}

TEST_F(PurchaseManager, TotalsAndDiscounts)
{
    KTPurchaseManager::addToCart(recipe, 1);
    KTPurchaseManager::addToCart(pantry, 3);
    // 19.99 + 5.00 = 24.99, although three of the pantry item were asked for.
    EXPECT_FLOAT_EQ(KTPurchaseManager::_cartTotal(), 24.99f) << "each line counts once";
    // Type 1 is a percentage: 10 takes 2.499 off 24.99. Type 2 is an amount in cents: 500 takes
    // off 5.00. Type 0 takes off nothing. A reduction larger than the cart is still reported in
    // full, 30.00 or 37.485, while the total stops at 0.
    const struct {
        int type, amount;
        float reduction, total;
    } cases[] = {{1, 10, 2.499f, 22.491f}, {2, 500, 5.0f, 19.99f}, {2, 3000, 30.0f, 0}, {1, 150, 37.485f, 0}, {0, 500, 0, 24.99f}};
    for (const auto &c : cases) {
        // Setting a discount replaces the one before; if they added up, the later rows would not
        // match.
        KTPurchaseManager::discount(discountOf(c.type, c.amount));
        EXPECT_FLOAT_EQ(KTPurchaseManager::discountAmount(), c.reduction) << c.type << "/" << c.amount;
        EXPECT_FLOAT_EQ(KTPurchaseManager::cartTotal(), c.total) << c.type << "/" << c.amount;
    }
}

TEST_F(PurchaseManager, OrderBodyIsExactlyWhatTheServerExpects)
{
    KTPurchaseManager::addToCart(recipe, 1);
    KTPurchaseManager::addToCart(bare, 2);
    KTPurchaseManager::discount(discountOf(2, 500));
    KTPurchaseManager::paymentInfo(QVariantMap{{QStringLiteral("cc_num"), QStringLiteral("4242424242424242")}});
    const auto user = KTDataManager::session()->user();
    user->billing()->firstName = QStringLiteral("Ada");
    user->shippingNotes = std::nullopt;
    KTDeliveryWindow window;
    window.fromDictionary({{QStringLiteral("id"), QStringLiteral("w-7")}});

    const QVariantMap body = KTPurchaseManager::orderBody(QDateTime(QDate(2026, 12, 15), QTime(0, 0), Qt::UTC), window);
    // Compared as text, which works because JSON objects are written with their keys in sorted
    // order. Unset fields must appear as null rather than be left out. The product without a
    // variant was added second yet is listed first, and its quantity is 1 though 2 were asked for.
    const QByteArray expected = R"({"order":{"__type__":"Order","billing_address":{"__type__":"Address","city":null,"first_name":"Ada","last_name":null,"phone":null,"postal_code":null,"province":null,"street":null,"street2":null},"delivery_date":{"__type__":"date","data":"2026-12-15T00:00:00"},"delivery_window":"w-7","discount":"d-2","line_items":[{"__type__":"LineItem","product_variant":null,"quantity":1},{"__type__":"LineItem","product_variant":"pm-rv","quantity":1}],"shipping_address":{"__type__":"Address","city":null,"first_name":null,"last_name":null,"phone":null,"postal_code":null,"province":null,"street":null,"street2":null},"shipping_notes":null},"payment":{"cc_num":"4242424242424242"}})";
    EXPECT_EQ(QJsonDocument::fromVariant(body).toJson(QJsonDocument::Compact), expected);
}

TEST_F(PurchaseManager, SubmissionNeedsASignedInUserAndEmptiesTheCartOnSuccess)
{
    KTPurchaseManager::addToCart(recipe, 1);
    KTDeliveryWindow window;
    std::optional<bool> outcome;
    KTPurchaseManager::checkoutAndDeliverOn(QDateTime::currentDateTimeUtc(), window, [&](bool ok, const auto &error) {
        outcome = ok;
        EXPECT_FALSE(error);
    });
    // Checked without running the main queue, so the refusal has to reach the callback during the
    // call. It carries no error object, unlike a refusal by the server.
    EXPECT_EQ(outcome, false) << "signed out: refused at once";
    EXPECT_FALSE(apiRequests().contains(QStringLiteral("POST /api/checkout"))) << "and nothing sent";

    const auto user = signUp();
    QStringList alerts;
    // Takes the place of the real alert and records title and button in a local list, so the
    // presenter is removed again at the end.
    KTPurchaseManager::setAlertPresenter([&](const QString &title, const QString &, const QString &button) { alerts << title << button; });
    KTPurchaseManager::paymentInfo(QVariantMap{{QStringLiteral("cc_num"), QStringLiteral("4000000000000002")}});
    std::shared_ptr<KTApiError> failure;
    KTPurchaseManager::checkoutAndDeliverOn(QDateTime::currentDateTimeUtc(), window, [&](bool ok, const auto &error) {
        outcome = ok;
        failure = error;
    });
    ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle());
    EXPECT_EQ(outcome, false);
    ASSERT_TRUE(failure) << "the server refused the order";
    EXPECT_EQ(KTPurchaseManager::cartSize(), 1) << "a refused order keeps the cart";
    EXPECT_TRUE(KTPurchaseManager::paymentInfo()) << "and the card, to try again";
    // A refusal is left to the callback; the manager shows no alert of its own.
    EXPECT_TRUE(alerts.isEmpty());

    // Swaps the refused cart and card for ones the service accepts.
    fillOrder(user);
    KTPurchaseManager::checkoutAndDeliverOn(inTwoDays(), *user->deliveryWindows.first(), [&](bool ok, const auto &error) {
        outcome = ok;
        failure = error;
    });
    ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle());
    EXPECT_EQ(outcome, true) << (failure ? failure->message.value_or(QString()).toStdString() : std::string());
    EXPECT_EQ(KTPurchaseManager::cartSize(), 0) << "a placed order empties the cart";
    EXPECT_FALSE(KTPurchaseManager::paymentInfo()) << "and forgets the card";
    EXPECT_EQ(alerts, QStringList({QStringLiteral("CHECKOUT_SUCCESS_TITLE"), QStringLiteral("OK")}));
    KTPurchaseManager::setAlertPresenter(nullptr);
}

// A second press before the answer sends nothing and is never answered, so one order is placed
// and one confirmation shows; once answered, the next submission goes out again.
TEST_F(PurchaseManager, ASubmissionInFlightIgnoresTheNextOne)
{
    const auto user = signUp();
    fillOrder(user);
    int alerts = 0;
    KTPurchaseManager::setAlertPresenter([&](const QString &, const QString &, const QString &) { ++alerts; });
    QList<bool> outcomes;
    const auto submit = [&] {
        KTPurchaseManager::checkoutAndDeliverOn(inTwoDays(), *user->deliveryWindows.first(),
                                                [&](bool ok, const auto &) { outcomes.append(ok); });
    };
    // The answer comes through the main queue, which has not run yet, so the order is still in
    // flight when the next two submissions are made.
    submit();
    EXPECT_TRUE(KTPurchaseManager::isCheckingOut());
    submit();
    // Without a callback, so it could show up only as a further alert, order or request, all
    // counted below.
    KTPurchaseManager::checkoutAndDeliverOn(inTwoDays(), *user->deliveryWindows.first());
    ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle());
    EXPECT_FALSE(KTPurchaseManager::isCheckingOut());
    // The first submission alone was answered; a reply to the second would have added another
    // entry.
    EXPECT_EQ(outcomes, QList<bool>{true});
    EXPECT_EQ(alerts, 1);
    EXPECT_EQ(server->placedOrders().size(), 1);
    EXPECT_EQ(apiRequests().count(QStringLiteral("POST /api/checkout")), 1);

    // An answered failure frees the way too: the empty cart is refused, and sent.
    submit();
    // The successful order emptied the cart, so this one fails on the server. The request count
    // going from 1 to 2 shows that it was sent and not dropped as a repeat.
    ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle());
    EXPECT_EQ(outcomes, (QList<bool>{true, false}));
    EXPECT_EQ(apiRequests().count(QStringLiteral("POST /api/checkout")), 2);
    KTPurchaseManager::setAlertPresenter(nullptr);
}

// The card leaves with the user: a logout the service refused keeps it, a completed one
// (also when the service no longer knew the session) drops it.
TEST_F(PurchaseManager, LogoutForgetsTheCard)
{
    signUp();
    KTPurchaseManager::paymentInfo(goodCard());
    // Makes the coming logout fail with status 500. That reaches the caller as an error and the
    // card stays.
    failNextApiCall(QStringLiteral("logout"), 500);
    EXPECT_NE(await([](auto done) { KTServerDataManager::logoutAndCall(done); }), nullptr);
    EXPECT_TRUE(KTPurchaseManager::paymentInfo());

    // Status 401 counts as a completed logout: the caller gets no error, and the card is gone.
    failNextApiCall(QStringLiteral("logout"), 401);
    EXPECT_EQ(await([](auto done) { KTServerDataManager::logoutAndCall(done); }), nullptr);
    EXPECT_FALSE(KTPurchaseManager::paymentInfo());
}

namespace {
// A message handler is a plain function pointer, so its lambda can't capture a local list. The
// lines are kept in a function static instead, which the test clears before use.
QStringList &loggedLines()
{
    static QStringList lines;
    return lines;
}
}

// With every debug category on, an order placed, one refused and a logout write no card number
// or security code to the log.
TEST_F(PurchaseManager, NoCardDataInTheLog)
{
    loggedLines().clear();
    QLoggingCategory::setFilterRules(QStringLiteral("savorlane.*.debug=true"));
    // Installed before the sign-up, so the whole run is captured. The earlier handler is kept and
    // put back before the checks, which keeps their own output out of the list.
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
        loggedLines().append(text);
    });
    const auto user = signUp();
    fillOrder(user);
    QVariantMap card = goodCard();
    // A code of four digits is less likely than "123" to turn up in the log by chance, for example
    // inside a time or an id.
    card.insert(QStringLiteral("cc_cvc"), QStringLiteral("7391"));
    KTPurchaseManager::paymentInfo(card);
    KTPurchaseManager::checkoutAndDeliverOn(inTwoDays(), *user->deliveryWindows.first(), [](bool, const auto &) {});
    ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle());
    card.insert(QStringLiteral("cc_num"), QStringLiteral("4000000000000127"));
    fillOrder(user);
    // Has to follow fillOrder(), which sets the good card again and would undo this one.
    KTPurchaseManager::paymentInfo(card);
    KTPurchaseManager::checkoutAndDeliverOn(inTwoDays(), *user->deliveryWindows.first(), [](bool, const auto &) {});
    ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle());
    await([](auto done) { KTServerDataManager::logoutAndCall(done); });
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());

    // One placed order out of two submissions shows that both the accepted and the refused path
    // ran while the log was being recorded.
    EXPECT_EQ(server->placedOrders().size(), 1);
    const QString log = loggedLines().join(QLatin1Char('\n'));
    for (const char *secret : {"4242424242424242", "4000000000000127", "7391"})
        EXPECT_FALSE(log.contains(QLatin1String(secret))) << secret;
}
