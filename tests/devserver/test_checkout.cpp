// Checkout: a session is needed, and each part of an order is checked in turn, the way the
// payment step answers the app; accepted orders are recorded without their card, and tests
// can withdraw a discount code or a delivery window.
#include "ServiceTest.h"

#include <QDateTime>
#include <QJsonArray>

using ServiceFixture::jsonBytes;

namespace {
// Sends orders to the checkout endpoint as a newly registered user and checks what is accepted,
// refused and recorded. SetUp resets the service and keeps the session that registration returns;
// the tests pass that session along with each order. Most bodies begin as validBody(), which is
// placed as it stands, and setPath then changes a single key, so a refusal can be put down to that
// key. Results are read from the reply, from the service's list of placed orders and from its
// request log. The valid parts depend on each other and on the fixture catalogue: the window, the
// postal code and the discount must match.
class Checkout : public ServiceTest {
protected:
    // Runs before each test. The base class goes first so that the user is registered after the
    // reset, in the state the test will see.
    void SetUp() override
    {
        ServiceTest::SetUp();
        // The counter is raised before use, giving buyer-1, buyer-2 and so on, so no address is
        // registered twice in a run, whatever a reset keeps.
        const QJsonObject user{{QStringLiteral("email"), QStringLiteral("buyer-%1@example.org").arg(++users)},
                               {QStringLiteral("password"), QStringLiteral("secret1")}};
        sessionId = service->api("PUT", QStringLiteral("register/user"), jsonBytes(user)).header("MC-Session");
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on with an
        // empty session and fails for a misleading reason.
        ASSERT_FALSE(sessionId.isEmpty());
    }

    // The session is a parameter, not read from sessionId, so that a test can send an empty or
    // unknown one.
    DevServer::Reply checkout(const QJsonObject &order, const QByteArray &session)
    {
        return service->api("POST", QStringLiteral("checkout"), jsonBytes(order), {{"MC-Session", session}, {"KT-Key", ""}});
    }


    // Neither argument is checked: the tests also build lines with an unknown variant or a
    // quantity of 0 to see them refused.
    static QJsonObject lineItem(const char *variant, int quantity = 1)
    {
        return {{QStringLiteral("__type__"), QStringLiteral("LineItem")}, {QStringLiteral("product_variant"), QLatin1String(variant)},
                {QStringLiteral("quantity"), quantity}};
    }

    // Only the first name varies. The postal code must stay one that the window in validOrder()
    // serves, or the valid order is refused. The second street line and the phone are null, which
    // an accepted order may have.
    static QJsonObject address(const char *first)
    {
        return {{QStringLiteral("__type__"), QStringLiteral("Address")}, {QStringLiteral("first_name"), QLatin1String(first)},
                {QStringLiteral("last_name"), QStringLiteral("Lovelace")}, {QStringLiteral("street"), QStringLiteral("1 Main St")},
                {QStringLiteral("street2"), QJsonValue::Null}, {QStringLiteral("city"), QStringLiteral("New York")},
                {QStringLiteral("province"), QStringLiteral("NY")}, {QStringLiteral("postal_code"), QStringLiteral("10001")},
                {QStringLiteral("phone"), QJsonValue::Null}};
    }

    // Wraps a day in the tagged form the service expects, at midnight: 7 May 2030 becomes
    // "2030-05-07T00:00:00". The same day as plain text is refused, as one of the cases shows.
    static QJsonObject deliveryOn(const QDate &day)
    {
        return {{QStringLiteral("__type__"), QStringLiteral("date")},
                {QStringLiteral("data"), QString(day.toString(Qt::ISODate) + QStringLiteral("T00:00:00"))}};
    }

    // Gives the expiry as two texts, month then two-digit year, counted from the current UTC
    // month: in November 2029, 2 months ahead gives "01" and "30". addMonths() moves to the last
    // day of a shorter month, so 31 January plus 1 stays in February and no month is skipped.
    static QJsonArray expiresIn(int months)
    {
        const QDate date = QDateTime::currentDateTimeUtc().date().addMonths(months);
        return {date.toString(QStringLiteral("MM")), date.toString(QStringLiteral("yy"))};
    }

    // The order and payment parts of a body that is placed; a case changes one key of one part.
    static QJsonObject validOrder()
    {
        // The discount is named by its uuid, not by the code TENOFF that a buyer types. The window
        // serves postal code 10001, the one address() fills in.
        return {{QStringLiteral("__type__"), QStringLiteral("Order")},
                {QStringLiteral("discount"), QStringLiteral("tenoff-discount")},
                {QStringLiteral("delivery_window"), QStringLiteral("10001-sat-am")},
                {QStringLiteral("delivery_date"), deliveryOn(QDate(2030, 5, 7))},
                {QStringLiteral("line_items"), QJsonArray{lineItem("roast-four", 2), lineItem("salt-jar")}},
                {QStringLiteral("shipping_address"), address("Ada")},
                {QStringLiteral("billing_address"), address("Ada")},
                {QStringLiteral("shipping_notes"), QJsonValue::Null}};
    }
    // A number that passes the Luhn check and a card that runs out a year from now, so neither is
    // the reason for a refusal until a case changes it.
    static QJsonObject validPayment()
    {
        return {{QStringLiteral("cc_num"), QStringLiteral("4242424242424242")},
                {QStringLiteral("cc_exp"), expiresIn(12)},
                {QStringLiteral("cc_cvc"), QStringLiteral("123")}};
    }
    static QJsonObject body(const QJsonObject &order, const QJsonObject &payment)
    {
        return {{QStringLiteral("order"), order}, {QStringLiteral("payment"), payment}};
    }
    static QJsonObject validBody() { return body(validOrder(), validPayment()); }

    // Sets the value at a path of keys ("shipping_address.city"); undefined removes it.
    static void setPath(QJsonObject &object, const QStringList &keys, const QJsonValue &value)
    {
        // The last key: the value is set or removed in the object at hand. The list must hold at
        // least one key, since first() is called on it without a check.
        if (keys.size() == 1) {
            if (value.isUndefined())
                object.remove(keys.first());
            else
                object.insert(keys.first(), value);
            return;
        }
        // toObject() returns a copy, so the changed inner object has to be put back under its key
        // below; without that the change would be lost. For "order.shipping_address.city" this
        // happens twice, for the address and then for the order. A key that is missing or holds no
        // object starts from an empty one.
        QJsonObject inner = object.value(keys.first()).toObject();
        setPath(inner, keys.mid(1), value);
        object.insert(keys.first(), inner);
    }

    QString errorType(const DevServer::Reply &reply) { return errorOf(reply)[QStringLiteral("__type__")].toString(); }
    QJsonArray placedOrders() { return service->placedOrders(); }

    QByteArray sessionId;
    // Static because GoogleTest makes a new fixture object for each test; an ordinary member would
    // begin at 0 again each time.
    static inline int users = 0;
};
}

TEST_F(Checkout, AValidOrderIsPlaced)
{
    const DevServer::Reply placed = checkout(body(validOrder(), validPayment()), sessionId);
    ASSERT_EQ(placed.status, 200) << placed.body.toStdString();
    EXPECT_FALSE(placed.json()[QStringLiteral("order")][QStringLiteral("uuid")].toString().isEmpty());
}

TEST_F(Checkout, NeedsASession)
{
    // The body is a valid one in both rounds, so only the session can be what is refused.
    for (const QByteArray &session : {QByteArray(), QByteArrayLiteral("not-a-session")}) {
        const DevServer::Reply refused = checkout(body(validOrder(), validPayment()), session);
        EXPECT_EQ(refused.status, 401);
        EXPECT_TRUE(hasErrorShape(refused));
    }
}

TEST_F(Checkout, EachPartOfTheOrderIsChecked)
{
    // One change to the valid body and the answer it must get. For refusals, property is the field
    // name the service reports: address fields carry their parent ("shipping_address.city"), card
    // fields stand alone ("cc_num"). It isn't compared when the order is placed.
    struct Case {
        const char *name;
        QString path;      // keys from the body down, joined by "."
        QJsonValue value;  // undefined: the key is left out
        int status;
        const char *type;  // nullptr: the order is placed
        QJsonValue property;
    };
    const QString cc = QStringLiteral("cc_num");
    const QString expiry = QStringLiteral("cc_exp");
    const QString items = QStringLiteral("line_items");
    const QString window = QStringLiteral("delivery_window");
    const QString date = QStringLiteral("delivery_date");
    // Taken in UTC, like the card expiry, so that "today" and "yesterday" don't follow the time
    // zone of the machine.
    const QDate today = QDateTime::currentDateTimeUtc().date();
    // Several cases come in pairs around a limit: yesterday is refused and today accepted, a card
    // of last month is refused and one of this month accepted. For the Luhn check,
    // 4242424242424242 sums to 8×8 + 8×2 = 80, a multiple of 10; ending in 1 it sums to 79 and
    // fails. The window is matched with the shipping postal code alone, so a billing code
    // elsewhere is fine. Month 13 comes with a year far ahead, leaving the month as the only
    // fault.
    const Case cases[] = {
        {"no discount", QStringLiteral("order.discount"), QJsonValue::Null, 200, nullptr, {}},
        {"unknown discount", QStringLiteral("order.discount"), QStringLiteral("no-such-discount"), 400, "DiscountError", QStringLiteral("discount")},
        {"unknown window", QStringLiteral("order.delivery_window"), QStringLiteral("never"), 400, "DeliveryWindowError", window},
        {"no window", QStringLiteral("order.delivery_window"), QJsonValue::Undefined, 400, "DeliveryWindowError", window},
        {"a window for another postal code", QStringLiteral("order.delivery_window"), QStringLiteral("m5v-tue-pm"), 400, "DeliveryWindowError", window},
        {"shipping to a postal code the window does not serve", QStringLiteral("order.shipping_address.postal_code"), QStringLiteral("10002"), 400, "DeliveryWindowError", window},
        {"no delivery date", QStringLiteral("order.delivery_date"), QJsonValue::Undefined, 400, "ValidationError", date},
        {"a date as plain text", QStringLiteral("order.delivery_date"), QStringLiteral("2030-05-07"), 400, "ValidationError", date},
        {"a date yesterday", QStringLiteral("order.delivery_date"), deliveryOn(today.addDays(-1)), 400, "DeliveryWindowError", date},
        {"a date today", QStringLiteral("order.delivery_date"), deliveryOn(today), 200, nullptr, {}},
        {"no shipping address", QStringLiteral("order.shipping_address"), QJsonValue::Null, 400, "ValidationError", QStringLiteral("shipping_address")},
        {"no billing address", QStringLiteral("order.billing_address"), QJsonValue::Undefined, 400, "ValidationError", QStringLiteral("billing_address")},
        {"a blank first name", QStringLiteral("order.shipping_address.first_name"), QStringLiteral("  "), 400, "ValidationError", QStringLiteral("shipping_address.first_name")},
        {"no last name", QStringLiteral("order.billing_address.last_name"), QJsonValue::Null, 400, "ValidationError", QStringLiteral("billing_address.last_name")},
        {"no street", QStringLiteral("order.billing_address.street"), QString(), 400, "ValidationError", QStringLiteral("billing_address.street")},
        {"no city", QStringLiteral("order.shipping_address.city"), QJsonValue::Undefined, 400, "ValidationError", QStringLiteral("shipping_address.city")},
        {"a state of three letters", QStringLiteral("order.shipping_address.province"), QStringLiteral("NYC"), 400, "ValidationError", QStringLiteral("shipping_address.province")},
        {"a postal code of four digits", QStringLiteral("order.billing_address.postal_code"), QStringLiteral("1000"), 400, "ValidationError", QStringLiteral("billing_address.postal_code")},
        {"a billing postal code elsewhere", QStringLiteral("order.billing_address.postal_code"), QStringLiteral("94110"), 200, nullptr, {}},
        {"unknown variant", QStringLiteral("order.line_items"), QJsonArray{lineItem("no-such-variant")}, 400, "ValidationError", items},
        {"a variant as null", QStringLiteral("order.line_items"), QJsonArray{QJsonObject{{QStringLiteral("product_variant"), QJsonValue::Null}, {QStringLiteral("quantity"), 1}}}, 400, "ValidationError", items},
        {"no quantity", QStringLiteral("order.line_items"), QJsonArray{lineItem("roast-two", 0)}, 400, "ValidationError", items},
        {"no line items", QStringLiteral("order.line_items"), QJsonArray{}, 400, "ValidationError", items},
        {"number failing the Luhn check", QStringLiteral("payment.cc_num"), QStringLiteral("4242424242424241"), 402, "CreditCardError", cc},
        {"number with letters", QStringLiteral("payment.cc_num"), QStringLiteral("4242-4242-4242-424X"), 402, "CreditCardError", cc},
        {"number with spaces", QStringLiteral("payment.cc_num"), QStringLiteral("4242 4242 4242 4242"), 200, nullptr, {}},
        {"card expired last month", QStringLiteral("payment.cc_exp"), expiresIn(-1), 402, "CreditCardError", expiry},
        {"card expiring this month", QStringLiteral("payment.cc_exp"), expiresIn(0), 200, nullptr, {}},
        {"expiry with no month", QStringLiteral("payment.cc_exp"), QJsonArray{QStringLiteral("13"), QStringLiteral("40")}, 402, "CreditCardError", expiry},
        {"expiry as one text", QStringLiteral("payment.cc_exp"), QStringLiteral("12/40"), 402, "CreditCardError", expiry},
        {"security code too short", QStringLiteral("payment.cc_cvc"), QStringLiteral("12"), 402, "CreditCardError", QStringLiteral("cc_cvc")},
        {"the declined test card", QStringLiteral("payment.cc_num"), QStringLiteral("4000000000000002"), 402, "PaymentProcessingError", QJsonValue::Null},
        {"the test card whose code is refused", QStringLiteral("payment.cc_num"), QStringLiteral("4000000000000127"), 402, "CreditCardError", QStringLiteral("cc_cvc")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew each round, so a change made for one case doesn't reach the next.
        QJsonObject sent = validBody();
        setPath(sent, c.path.split(QLatin1Char('.')), c.value);
        const DevServer::Reply reply = checkout(sent, sessionId);
        EXPECT_EQ(reply.status, c.status) << reply.body.toStdString();
        // A placed order has no error object to look at. The loop goes on with the same session,
        // so placing an order must not end it.
        if (!c.type)
            continue;
        EXPECT_TRUE(hasErrorShape(reply));
        EXPECT_EQ(errorType(reply), QLatin1String(c.type));
        EXPECT_EQ(errorOf(reply)[QStringLiteral("property")], c.property);
    }
}

// Only accepted orders are recorded, in order, with the card cut to its last four digits and
// no security code; the request log masks the card too, and a reset forgets the orders.
TEST_F(Checkout, PlacedOrdersAreRecordedWithoutTheCard)
{
    // The declined order goes first, so that a list of exactly two orders later on shows it left
    // no entry.
    QJsonObject declined = validBody();
    setPath(declined, {QStringLiteral("payment"), QStringLiteral("cc_num")}, QStringLiteral("4000000000000002"));
    ASSERT_EQ(checkout(declined, sessionId).status, 402);
    ASSERT_EQ(checkout(validBody(), sessionId).status, 200);
    QJsonObject second = validBody();
    setPath(second, {QStringLiteral("order"), QStringLiteral("shipping_notes")}, QStringLiteral("ring twice"));
    // Sent with spaces on purpose: both the mask and the search for leaked digits below have to
    // cope with them.
    setPath(second, {QStringLiteral("payment"), QStringLiteral("cc_num")}, QStringLiteral("4000 0566 5566 5556"));
    ASSERT_EQ(checkout(second, sessionId).status, 200);

    const QJsonArray orders = placedOrders();
    ASSERT_EQ(orders.size(), 2);
    EXPECT_EQ(orders[0][QStringLiteral("order")].toObject(), validOrder()) << "the order as it was sent";
    EXPECT_EQ(orders[1][QStringLiteral("order")][QStringLiteral("shipping_notes")].toString(), QStringLiteral("ring twice"));
    const QJsonObject payment = orders[0][QStringLiteral("payment")].toObject();
    EXPECT_EQ(payment[QStringLiteral("cc_num")].toString(), QStringLiteral("************4242"));
    EXPECT_FALSE(payment.contains(QStringLiteral("cc_cvc")));
    // The expiry is kept as sent; only the number is masked and the security code dropped.
    EXPECT_EQ(payment[QStringLiteral("cc_exp")], validPayment()[QStringLiteral("cc_exp")]);
    // The mask covers the spaces too: 19 characters were sent, so 15 asterisks come before the
    // last four digits.
    EXPECT_EQ(orders[1][QStringLiteral("payment")][QStringLiteral("cc_num")].toString(), QStringLiteral("***************5556"));

    // Searches the orders and the request log as one text. The declined number can only turn up in
    // the log, since that order was never recorded.
    QByteArray seen = QJsonDocument(orders).toJson() + QJsonDocument(service->requests()).toJson();
    // With the spaces gone, a number kept as "4000 0566 5566 5556" is found by its plain digits.
    seen.replace(' ', "");
    // The security code is searched for with its quotes, so that 123 inside a longer number
    // doesn't count as a find.
    for (const char *secret : {"4242424242424242", "4000056655665556", "4000000000000002", "\"123\""})
        EXPECT_FALSE(seen.contains(secret)) << secret;

    ASSERT_EQ(service->control(QStringLiteral("reset")).status, 200);
    EXPECT_TRUE(placedOrders().isEmpty());
}

// A withdrawn code is no longer found and its discount no longer accepted; a withdrawn window
// is no longer offered nor accepted; the rest stays, and a reset brings both back.
TEST_F(Checkout, WithdrawnCodesAndWindowsAreRefusedUntilReset)
{
    // Needs no capture, because service is a static member.
    const auto withdraw = [](const QJsonObject &what) { return service->control(QStringLiteral("withdraw"), what); };
    ASSERT_EQ(withdraw({{QStringLiteral("discount_code"), QStringLiteral("TENOFF")}}).status, 200);
    EXPECT_EQ(service->api("GET", QStringLiteral("discount_code/TENOFF")).status, 404);
    // The order names the discount by uuid while the withdrawal named the code, so withdrawing
    // must act on the discount behind the code.
    DevServer::Reply refused = checkout(validBody(), sessionId);
    EXPECT_EQ(errorType(refused), QStringLiteral("DiscountError")) << refused.body.toStdString();
    // The same order without its discount is placed, which shows that nothing else in it was
    // refused.
    QJsonObject withoutDiscount = validBody();
    setPath(withoutDiscount, {QStringLiteral("order"), QStringLiteral("discount")}, QJsonValue::Null);
    EXPECT_EQ(checkout(withoutDiscount, sessionId).status, 200);

    ASSERT_EQ(withdraw({{QStringLiteral("delivery_window"), QStringLiteral("10001-sat-am")}}).status, 200);
    EXPECT_EQ(service->api("GET", QStringLiteral("delivery_windows/10001")).json().array(), QJsonArray());
    // Uses the body without a discount because TENOFF is still withdrawn here; validBody() would
    // have two reasons to be refused.
    refused = checkout(withoutDiscount, sessionId);
    EXPECT_EQ(errorType(refused), QStringLiteral("DeliveryWindowError")) << refused.body.toStdString();
    EXPECT_EQ(service->api("GET", QStringLiteral("delivery_windows/M5V%202T6")).json().array().size(), 1);

    // An unknown code, an unknown window and a request naming neither must each be refused, not
    // accepted with no effect.
    for (const QJsonObject &unknown : {QJsonObject{{QStringLiteral("discount_code"), QStringLiteral("NOPE")}},
                                       QJsonObject{{QStringLiteral("delivery_window"), QStringLiteral("never")}}, QJsonObject()}) {
        const DevServer::Reply reply = withdraw(unknown);
        EXPECT_EQ(reply.status, 400) << reply.body.toStdString();
        EXPECT_TRUE(hasErrorShape(reply));
    }

    ASSERT_EQ(service->control(QStringLiteral("reset")).status, 200);
    EXPECT_EQ(service->api("GET", QStringLiteral("discount_code/TENOFF")).status, 200);
    // Uses the session from SetUp, so a reset must bring back codes and windows without ending
    // sessions.
    EXPECT_EQ(checkout(validBody(), sessionId).status, 200);
}
