// The catalogue side of the API: recipes (all, or changed since a date), the weeks,
// delivery windows by postal code, discount codes, and the error answers.
#include "ServiceTest.h"

#include <QJsonArray>

using ServiceFixture::jsonBytes;

namespace {
// Sends requests to the suite's shared service and compares status, headers and JSON with entries
// known to be in the fixture catalogue. Recipe lists are cut down to their uuids, so membership
// and order are checked in one comparison, and refusals are read through hasErrorShape and
// errorOf. The tests only look things up and change nothing in the catalogue, so they don't depend
// on each other's order. The class adds nothing to ServiceTest but gives these tests a suite of
// their own, and with it their own service.
class CatalogueApi : public ServiceTest {
};

// Keeps the order of the answer. A recipe without a uuid gives an empty string rather than being
// dropped, so it still shows up as a difference.
QStringList uuidsOf(const QJsonArray &recipes)
{
    QStringList uuids;
    for (const QJsonValue &recipe : recipes)
        uuids.append(recipe[QStringLiteral("uuid")].toString());
    return uuids;
}

// Builds a body such as {"> updated": {"__type__": "date", "data": "2024-03-01T10:00:00"}}. The
// moment goes in unchecked, which lets a test send text that is no date.
QByteArray updatedAfter(const char *moment)
{
    return jsonBytes({{QStringLiteral("> updated"),
                       QJsonObject{{QStringLiteral("__type__"), QStringLiteral("date")}, {QStringLiteral("data"), QLatin1String(moment)}}}});
}
}

TEST_F(CatalogueApi, AvailableRecipesAllOrUpdatedAfterADate)
{
    const DevServer::Reply all = service->api("GET", QStringLiteral("recipes/available"));
    ASSERT_EQ(all.status, 200);
    EXPECT_TRUE(all.header("Content-Type").startsWith("application/json"));
    EXPECT_EQ(uuidsOf(all.json().array()), (QStringList{QStringLiteral("roast-0000-recipe"), QStringLiteral("soup-0000-recipe")}));
    // toInt() gives 0 for a missing or non-numeric value, so a price sent as text fails here too.
    EXPECT_EQ(all.json()[0][QStringLiteral("variants")][1][QStringLiteral("price")].toInt(), 4999);
    // The HTTP library compresses brotli at its slowest quality (seconds for a large catalogue);
    // answers to a client that offers it, as Qt does, come uncompressed.
    const DevServer::Reply offered = service->api("GET", QStringLiteral("recipes/available"), {},
                                                  {{"Accept-Encoding", "gzip, deflate, br"}});
    EXPECT_EQ(offered.header("Content-Encoding"), QByteArray());

    struct Case {
        const char *after;
        QStringList expected;
    };
    // The roast was updated at 2024-03-01T10:00:00 and the soup at 2024-03-05T10:00:00 (UTC).
    const Case cases[] = {
        {"2024-02-01T00:00:00", {QStringLiteral("roast-0000-recipe"), QStringLiteral("soup-0000-recipe")}},
        {"2024-03-01T10:00:00", {QStringLiteral("soup-0000-recipe")}},
        {"2024-03-01T09:59:59", {QStringLiteral("roast-0000-recipe"), QStringLiteral("soup-0000-recipe")}},
        {"2024-03-05T10:00:00", {}},
        {"2030-01-01T00:00:00", {}},
    };
    // The bound is strict: asking from 10:00:00 on 1 March leaves out the roast updated at that
    // very second, while 09:59:59 brings it back. When nothing is newer the answer is still 200,
    // with an empty list.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.after);
        const DevServer::Reply later = service->api("POST", QStringLiteral("recipes/available"), updatedAfter(c.after));
        ASSERT_EQ(later.status, 200);
        // array() on a document that holds no array is empty, so without this check the cases that
        // expect no recipes would pass on any other kind of JSON.
        ASSERT_TRUE(later.json().isArray()) << later.body.toStdString();
        EXPECT_EQ(uuidsOf(later.json().array()), c.expected);
    }
    // A moment that can't be read must be refused, not treated as if there were no filter.
    const DevServer::Reply malformed = service->api("POST", QStringLiteral("recipes/available"), updatedAfter("last tuesday"));
    EXPECT_EQ(malformed.status, 400);
    EXPECT_TRUE(hasErrorShape(malformed));
}

TEST_F(CatalogueApi, WeeksAreArraysOfUuids)
{
    EXPECT_EQ(service->api("GET", QStringLiteral("recipes/current")).json().array(), QJsonArray{QStringLiteral("roast-0000-recipe")});
    EXPECT_EQ(service->api("GET", QStringLiteral("recipes/previous")).json().array(), QJsonArray{QStringLiteral("soup-0000-recipe")});
}

TEST_F(CatalogueApi, DeliveryWindowsByPostalCode)
{
    // The first two are one code in two spellings: case and the space don't matter to the look-up.
    for (const char *code : {"M5V%202T6", "m5v2t6", "10001"}) {
        SCOPED_TRACE(code);
        const DevServer::Reply windows = service->api("GET", QStringLiteral("delivery_windows/") + QLatin1String(code));
        ASSERT_EQ(windows.status, 200);
        ASSERT_EQ(windows.json().array().size(), 1);
        EXPECT_FALSE(windows.json()[0][QStringLiteral("id")].toString().isEmpty());
    }
    const DevServer::Reply unknown = service->api("GET", QStringLiteral("delivery_windows/H0H%200H0"));
    EXPECT_EQ(unknown.status, 404);
    EXPECT_TRUE(hasErrorShape(unknown));
    EXPECT_EQ(errorOf(unknown)[QStringLiteral("__type__")].toString(), QStringLiteral("DeliveryAreaError"));
    // The context carries the code decoded: H0H%200H0 was sent, "H0H 0H0" comes back.
    EXPECT_EQ(errorOf(unknown)[QStringLiteral("context")].toString(), QStringLiteral("H0H 0H0"));
}

TEST_F(CatalogueApi, DiscountCodes)
{
    const DevServer::Reply known = service->api("GET", QStringLiteral("discount_code/TENOFF"));
    ASSERT_EQ(known.status, 200);
    EXPECT_EQ(known.json()[QStringLiteral("uuid")].toString(), QStringLiteral("tenoff-discount"));
    EXPECT_EQ(known.json()[QStringLiteral("type")][QStringLiteral("id")].toInt(), 1);

    const DevServer::Reply unknown = service->api("GET", QStringLiteral("discount_code/FREEFOOD"));
    EXPECT_EQ(unknown.status, 404);
    EXPECT_TRUE(hasErrorShape(unknown));
    EXPECT_EQ(errorOf(unknown)[QStringLiteral("__type__")].toString(), QStringLiteral("DiscountError"));
}

// A code is one path segment as the client encoded it: "/", "?" and "#" sent as %2F, %3F and
// %23 stay in the code the service looks up, while a bare "/" makes another path.
TEST_F(CatalogueApi, DiscountCodesAreOneEncodedSegment)
{
    // A null code marks the case where the path matches no endpoint, so there is no looked-up code
    // to compare.
    const struct {
        const char *sent;
        const char *type;
        const char *code;  // the code the service looked up
    } cases[] = {{"TEN%2FOFF", "DiscountError", "TEN/OFF"},
                 {"TEN%3FOFF%23", "DiscountError", "TEN?OFF#"},
                 {"TEN%20OFF", "DiscountError", "TEN OFF"},
                 {"TEN/OFF", "NotFoundError", nullptr}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sent);
        const DevServer::Reply reply = service->api("GET", QStringLiteral("discount_code/") + QLatin1String(c.sent));
        EXPECT_EQ(reply.status, 404);
        EXPECT_EQ(errorOf(reply)[QStringLiteral("__type__")].toString(), QLatin1String(c.type));
        if (c.code) {
            EXPECT_EQ(errorOf(reply)[QStringLiteral("context")].toString(), QLatin1String(c.code));
        }
    }
    // Relies on the log starting with this test's own requests, oldest first: the first case above
    // is the entry read here. A request made before the loop, or another first case, would need
    // another expected path.
    EXPECT_EQ(service->requests().first()[QStringLiteral("raw_path")].toString(), QStringLiteral("/api/discount_code/TEN%2FOFF"))
        << "the log keeps the path as it was sent";
}

TEST_F(CatalogueApi, ErrorAnswersHaveTheErrorShape)
{
    struct Case {
        QByteArray method;
        const char *path;
        int status;
        const char *type;
    };
    const Case cases[] = {
        {"GET", "test_error", 500, "TestError"},
        {"GET", "no/such/endpoint", 404, "NotFoundError"},
        {"DELETE", "recipes/available", 404, "NotFoundError"},
        {"POST", "recipes/available", 400, "ValidationError"},  // a body that is not JSON
    };
    // Only POST carries a body. The DELETE case shows that a known path with an unsupported method
    // is answered like an unknown path, with 404.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        const DevServer::Reply reply = service->api(c.method, QLatin1String(c.path), c.method == "POST" ? "{not json" : "");
        EXPECT_EQ(reply.status, c.status);
        EXPECT_TRUE(hasErrorShape(reply));
        EXPECT_EQ(errorOf(reply)[QStringLiteral("__type__")].toString(), QLatin1String(c.type));
        EXPECT_TRUE(errorOf(reply)[QStringLiteral("property")].isNull());
    }
}
