// Checkout: a session is needed, and each part of an order is checked in turn, the way the
// payment step answers the app.
#include "ServiceTest.h"

#include <QDateTime>
#include <QJsonArray>

using ServiceFixture::jsonBytes;

namespace {
// Each test gets a newly signed-up buyer. The static builders produce a body that is accepted as
// it stands, so a test can spoil one thing and know that this caused the refusal.
class Checkout : public ServiceTest {
protected:
    // The base SetUp comes first because it resets the service; the buyer must be created in the
    // state the test will then use.
    void SetUp() override
    {
        ServiceTest::SetUp();
        const QJsonObject user{{QStringLiteral("email"), QStringLiteral("buyer-%1@example.org").arg(++users)},
                               {QStringLiteral("password"), QStringLiteral("secret1")}};
        // Sign-up already opens a session, so no sign-in follows. E-mail and password are enough
        // for it; the addresses may be left out.
        sessionId = service->api("PUT", QStringLiteral("register/user"), jsonBytes(user)).header("MC-Session");
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with an
        // empty session.
        ASSERT_FALSE(sessionId.isEmpty());
    }

    // The session is a parameter, not taken from sessionId, so that a test can send a wrong one.
    DevServer::Reply checkout(const QJsonObject &order, const QByteArray &session)
    {
        return service->api("POST", QStringLiteral("checkout"), jsonBytes(order), {{"MC-Session", session}, {"KT-Key", ""}});
    }


    static QJsonObject lineItem(const char *variant, int quantity = 1)
    {
        return {{QStringLiteral("__type__"), QStringLiteral("LineItem")}, {QStringLiteral("product_variant"), QLatin1String(variant)},
                {QStringLiteral("quantity"), quantity}};
    }

    // Gives month and two-digit year as two strings, counted from today in UTC. On 31 January
    // 2030, 1 gives "02" and "30", since addMonths falls back to the last day of a shorter month,
    // and -1 gives "12" and "29".
    static QJsonArray expiresIn(int months)
    {
        const QDate date = QDateTime::currentDateTimeUtc().date().addMonths(months);
        return {date.toString(QStringLiteral("MM")), date.toString(QStringLiteral("yy"))};
    }

    // The order and payment parts of a body that is placed; a case changes one key of one part.
    static QJsonObject validOrder()
    {
        // The discount is named by its uuid, not its code, and the date is the same kind of typed
        // object that the recipe filter uses. The discount, window and variants must exist in the
        // fixture catalogue, or every case built on this order fails.
        return {{QStringLiteral("__type__"), QStringLiteral("Order")},
                {QStringLiteral("discount"), QStringLiteral("tenoff-discount")},
                {QStringLiteral("delivery_window"), QStringLiteral("m5v-tue-pm")},
                {QStringLiteral("delivery_date"), QJsonObject{{QStringLiteral("__type__"), QStringLiteral("date")},
                                                              {QStringLiteral("data"), QStringLiteral("2030-05-07T00:00:00")}}},
                {QStringLiteral("line_items"), QJsonArray{lineItem("roast-four", 2), lineItem("salt-jar")}},
                {QStringLiteral("shipping_notes"), QJsonValue::Null}};
    }
    static QJsonObject validPayment()
    {
        // The expiry is worked out from today, so the card stays valid whenever the tests run.
        return {{QStringLiteral("cc_num"), QStringLiteral("4242424242424242")},
                {QStringLiteral("cc_exp"), expiresIn(12)},
                {QStringLiteral("cc_cvc"), QStringLiteral("123")}};
    }
    static QJsonObject body(const QJsonObject &order, const QJsonObject &payment)
    {
        return {{QStringLiteral("order"), order}, {QStringLiteral("payment"), payment}};
    }

    QByteArray sessionId;
    // googletest builds a new fixture object for each test, so a plain member would start at 0
    // every time. The static counter goes on to buyer-1, buyer-2 and so on, and no address repeats
    // within a run.
    static inline int users = 0;
};
}

// Shows that the unchanged body is accepted, which the table of cases below relies on.
TEST_F(Checkout, AValidOrderIsPlaced)
{
    const DevServer::Reply placed = checkout(body(validOrder(), validPayment()), sessionId);
    ASSERT_EQ(placed.status, 200) << placed.body.toStdString();
    EXPECT_FALSE(placed.json()[QStringLiteral("order")][QStringLiteral("uuid")].toString().isEmpty());
}

TEST_F(Checkout, NeedsASession)
{
    // The body is the valid one, so the session is the only possible reason for the 401.
    for (const QByteArray &session : {QByteArray(), QByteArrayLiteral("not-a-session")}) {
        const DevServer::Reply refused = checkout(body(validOrder(), validPayment()), session);
        EXPECT_EQ(refused.status, 401);
        EXPECT_TRUE(hasErrorShape(refused));
    }
}

TEST_F(Checkout, EachPartOfTheOrderIsChecked)
{
    struct Case {
        const char *name;
        QString key;
        QJsonValue value;  // undefined: the key is left out
        int status;
        const char *type;  // nullptr: the order is placed
        // Not compared when the order is placed, so those cases leave it empty.
        QJsonValue property;
    };
    const QString cc = QStringLiteral("cc_num");
    const QString expiry = QStringLiteral("cc_exp");
    const QString items = QStringLiteral("line_items");
    // Faults in the order give 400 and faults with the card 402. In the Luhn check each 42 of the
    // valid number counts 8 + 2 = 10, so eight pairs make 80, a multiple of 10; ending in 1 makes
    // 79 and fails. The declined card passes that check (8 + 2 = 10), so it is refused only at
    // processing, with no property named. A card is good through its expiry month.
    const Case cases[] = {
        {"no discount", QStringLiteral("discount"), QJsonValue::Null, 200, nullptr, {}},
        {"unknown discount", QStringLiteral("discount"), QStringLiteral("no-such-discount"), 400, "DiscountError", QStringLiteral("discount")},
        {"unknown window", QStringLiteral("delivery_window"), QStringLiteral("never"), 400, "DeliveryWindowError", QStringLiteral("delivery_window")},
        {"no window", QStringLiteral("delivery_window"), QJsonValue::Undefined, 400, "DeliveryWindowError", QStringLiteral("delivery_window")},
        {"no delivery date", QStringLiteral("delivery_date"), QJsonValue::Undefined, 400, "ValidationError", QStringLiteral("delivery_date")},
        {"a date as plain text", QStringLiteral("delivery_date"), QStringLiteral("2030-05-07"), 400, "ValidationError", QStringLiteral("delivery_date")},
        {"unknown variant", items, QJsonArray{lineItem("no-such-variant")}, 400, "ValidationError", items},
        {"a variant as null", items, QJsonArray{QJsonObject{{QStringLiteral("product_variant"), QJsonValue::Null}, {QStringLiteral("quantity"), 1}}}, 400, "ValidationError", items},
        {"no quantity", items, QJsonArray{lineItem("roast-two", 0)}, 400, "ValidationError", items},
        {"no line items", items, QJsonArray{}, 400, "ValidationError", items},
        {"number failing the Luhn check", cc, QStringLiteral("4242424242424241"), 402, "CreditCardError", cc},
        {"number with letters", cc, QStringLiteral("4242-4242-4242-424X"), 402, "CreditCardError", cc},
        {"number with spaces", cc, QStringLiteral("4242 4242 4242 4242"), 200, nullptr, {}},
        {"card expired last month", expiry, expiresIn(-1), 402, "CreditCardError", expiry},
        {"card expiring this month", expiry, expiresIn(0), 200, nullptr, {}},
        {"expiry with no month", expiry, QJsonArray{QStringLiteral("13"), QStringLiteral("40")}, 402, "CreditCardError", expiry},
        {"expiry as one text", expiry, QStringLiteral("12/40"), 402, "CreditCardError", expiry},
        {"security code too short", QStringLiteral("cc_cvc"), QStringLiteral("12"), 402, "CreditCardError", QStringLiteral("cc_cvc")},
        {"the declined test card", cc, QStringLiteral("4000000000000002"), 402, "PaymentProcessingError", QJsonValue::Null},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both parts are built anew for each case, so a change does not carry over into the next
        // one.
        QJsonObject order = validOrder();
        QJsonObject payment = validPayment();
        // A reference into the local copies: the cc_ prefix alone decides which part is changed,
        // so a new payment key must start with it to reach the payment.
        QJsonObject &part = c.key.startsWith(QLatin1String("cc_")) ? payment : order;
        // Leaving a key out and sending it as null are different requests: the missing window
        // takes this branch, while the null discount is inserted as null.
        if (c.value.isUndefined())
            part.remove(c.key);
        else
            part.insert(c.key, c.value);
        const DevServer::Reply reply = checkout(body(order, payment), sessionId);
        EXPECT_EQ(reply.status, c.status) << reply.body.toStdString();
        // A placed order has no error object to look into.
        if (!c.type)
            continue;
        EXPECT_TRUE(hasErrorShape(reply));
        EXPECT_EQ(errorOf(reply)[QStringLiteral("__type__")].toString(), QLatin1String(c.type));
        EXPECT_EQ(errorOf(reply)[QStringLiteral("property")], c.property);
    }
}
