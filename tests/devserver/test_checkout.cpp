// Checkout: a session is needed, and each part of an order is checked in turn, the way the
// payment step answers the app.
#include "ServiceTest.h"

#include <QDateTime>
#include <QJsonArray>

using ServiceFixture::jsonBytes;

namespace {
class Checkout : public ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        const QJsonObject user{{QStringLiteral("email"), QStringLiteral("buyer-%1@example.org").arg(++users)},
                               {QStringLiteral("password"), QStringLiteral("secret1")}};
        sessionId = service->api("PUT", QStringLiteral("register/user"), jsonBytes(user)).header("MC-Session");
        ASSERT_FALSE(sessionId.isEmpty());
    }

    DevServer::Reply checkout(const QJsonObject &order, const QByteArray &session)
    {
        return service->api("POST", QStringLiteral("checkout"), jsonBytes(order), {{"MC-Session", session}, {"KT-Key", ""}});
    }

    static QString monthsFromNow(int months)
    {
        return QDateTime::currentDateTimeUtc().date().addMonths(months).toString(QStringLiteral("MM/yy"));
    }

    static QJsonObject lineItem(const char *product, const char *variant, int quantity = 1)
    {
        return {{QStringLiteral("product"), QLatin1String(product)}, {QStringLiteral("variant"), QLatin1String(variant)},
                {QStringLiteral("quantity"), quantity}};
    }

    static QJsonObject validOrder()
    {
        return {{QStringLiteral("discount"), QStringLiteral("tenoff-discount")},
                {QStringLiteral("delivery_window"), QStringLiteral("m5v-tue-pm")},
                {QStringLiteral("delivery_date"), QStringLiteral("2030-05-07")},
                {QStringLiteral("line_items"), QJsonArray{lineItem("roast-0000-recipe", "roast-four", 2),
                                                          lineItem("salt-0000-pantry", "salt-jar")}},
                {QStringLiteral("cc_number"), QStringLiteral("4242424242424242")},
                {QStringLiteral("cc_expiration"), monthsFromNow(12)},
                {QStringLiteral("cc_cvc"), QStringLiteral("123")}};
    }

    QByteArray sessionId;
    static inline int users = 0;
};
}

TEST_F(Checkout, AValidOrderIsPlaced)
{
    const DevServer::Reply placed = checkout(validOrder(), sessionId);
    ASSERT_EQ(placed.status, 200) << placed.body.toStdString();
    EXPECT_FALSE(placed.json()[QStringLiteral("order")][QStringLiteral("uuid")].toString().isEmpty());
}

TEST_F(Checkout, NeedsASession)
{
    for (const QByteArray &session : {QByteArray(), QByteArrayLiteral("not-a-session")}) {
        const DevServer::Reply refused = checkout(validOrder(), session);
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
        QJsonValue property;
    };
    const QString cc = QStringLiteral("cc_number");
    const QString expiry = QStringLiteral("cc_expiration");
    const QString items = QStringLiteral("line_items");
    const Case cases[] = {
        {"no discount", QStringLiteral("discount"), QJsonValue::Null, 200, nullptr, {}},
        {"unknown discount", QStringLiteral("discount"), QStringLiteral("no-such-discount"), 400, "DiscountError", QStringLiteral("discount")},
        {"unknown window", QStringLiteral("delivery_window"), QStringLiteral("never"), 400, "DeliveryWindowError", QStringLiteral("delivery_window")},
        {"no window", QStringLiteral("delivery_window"), QJsonValue::Undefined, 400, "DeliveryWindowError", QStringLiteral("delivery_window")},
        {"no delivery date", QStringLiteral("delivery_date"), QJsonValue::Undefined, 400, "ValidationError", QStringLiteral("delivery_date")},
        {"unknown product", items, QJsonArray{lineItem("no-such-recipe", "roast-two")}, 400, "ValidationError", items},
        {"variant of another product", items, QJsonArray{lineItem("roast-0000-recipe", "soup-two")}, 400, "ValidationError", items},
        {"no quantity", items, QJsonArray{lineItem("roast-0000-recipe", "roast-two", 0)}, 400, "ValidationError", items},
        {"no line items", items, QJsonArray{}, 400, "ValidationError", items},
        {"number failing the Luhn check", cc, QStringLiteral("4242424242424241"), 402, "CreditCardError", cc},
        {"number with letters", cc, QStringLiteral("4242-4242-4242-424X"), 402, "CreditCardError", cc},
        {"number with spaces", cc, QStringLiteral("4242 4242 4242 4242"), 200, nullptr, {}},
        {"card expired last month", expiry, monthsFromNow(-1), 402, "CreditCardError", expiry},
        {"card expiring this month", expiry, monthsFromNow(0), 200, nullptr, {}},
        {"expiry with no month", expiry, QStringLiteral("13/40"), 402, "CreditCardError", expiry},
        {"security code too short", QStringLiteral("cc_cvc"), QStringLiteral("12"), 402, "CreditCardError", QStringLiteral("cc_cvc")},
        {"the declined test card", cc, QStringLiteral("4000000000000002"), 402, "PaymentProcessingError", QJsonValue::Null},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject order = validOrder();
        if (c.value.isUndefined())
            order.remove(c.key);
        else
            order.insert(c.key, c.value);
        const DevServer::Reply reply = checkout(order, sessionId);
        EXPECT_EQ(reply.status, c.status) << reply.body.toStdString();
        if (!c.type)
            continue;
        EXPECT_TRUE(hasErrorShape(reply));
        EXPECT_EQ(errorOf(reply)[QStringLiteral("__type__")].toString(), QLatin1String(c.type));
        EXPECT_EQ(errorOf(reply)[QStringLiteral("property")], c.property);
    }
}
