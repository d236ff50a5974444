/*
 * Drives the API client against a test server and compares what the server recorded with what the
 * caller got back. Calls finish asynchronously, so a test starts one, lets the main queue run
 * until idle or awaits the result, and only then looks at the recorded request or the error. The
 * cases cover the choice of HTTP method, the session header, the limit on parallel calls, and the
 * way failures become error records. Classification of a response is tested on its own, without
 * the server fixture.
 */
#include "ApiTestSupport.h"

#include <QJsonDocument>
#include <QTest>

class ApiLayer : public ApiTest
{
};

TEST_F(ApiLayer, MethodAndBodyFollowTheDataAndTheMethodParameter)
{
    const QVariantMap data{{QStringLiteral("token"), QStringLiteral("abc")}};
    // With data the method parameter counts only for PUT and POST, and DELETE turns into POST.
    // Without data the request is a GET, even when the parameter says PUT.
    const struct {
        const char *name;
        QVariantMap params;
        std::optional<QVariantMap> data;
        const char *method;
    } cases[] = {
        {"data with PUT", {{QStringLiteral("method"), QStringLiteral("PUT")}}, data, "PUT"},
        {"data with POST", {{QStringLiteral("method"), QStringLiteral("POST")}}, data, "POST"},
        {"data with another method", {{QStringLiteral("method"), QStringLiteral("DELETE")}}, data, "POST"},
        {"data without params", {}, data, "POST"},
        {"no data, a method in params", {{QStringLiteral("method"), QStringLiteral("PUT")}}, std::nullopt, "GET"},
    };
    for (const auto &c : cases) {
        bool answered = false;
        // Both callbacks set the same flag, because only the request matters here and not whether
        // the server accepts it.
        KTServerDataManager::callApi(QStringLiteral("register/device"), c.params, c.data,
                                     [&](const KTApiOperation &, const QVariant &) { answered = true; },
                                     [&](const KTApiOperation &) { answered = true; });
        ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle());
        EXPECT_TRUE(answered) << c.name;
        const QJsonObject seen = lastApiRequest();
        EXPECT_EQ(seen.value(QStringLiteral("method")).toString(), QLatin1String(c.method)) << c.name;
        // The recorded body is a string inside the recorded JSON, so it is parsed a second time.
        // Comparing objects rather than text keeps key order out of the check.
        if (c.data) {
            EXPECT_EQ(QJsonDocument::fromJson(seen.value(QStringLiteral("body")).toString().toUtf8()).object(),
                      QJsonObject::fromVariantMap(*c.data))
                << c.name << ": the body is exactly the data";
        }
    }
}

TEST_F(ApiLayer, SessionHeaderOnlyOnceSignedIn)
{
    // The awaited value is the error, so this first call, made without a session, has to fail; its
    // request is recorded all the same.
    ASSERT_FALSE(await([](auto done) { KTServerDataManager::testAndCall(done); }) == nullptr);
    const QJsonObject anonymous = lastApiRequest().value(QStringLiteral("headers")).toObject();
    // A JSON null is required: isNull() is false for a key that is missing from the object.
    EXPECT_TRUE(anonymous.value(QStringLiteral("MC-Session")).isNull()) << "no session, no header";
    EXPECT_EQ(anonymous.value(QStringLiteral("KT-Key")).toString(), QString()) << "the key goes out, empty";

    auto user = KTDataManager::session()->user();
    user->email = QStringLiteral("header-check@example.org");
    user->password = QStringLiteral("secret-pass");
    ASSERT_EQ(await([&](auto done) { KTServerDataManager::registerUser(user, done); }), nullptr);
    // Registering is what gives the session its ID, and the next request must carry exactly that
    // ID.
    const auto id = KTDataManager::session()->ID;
    ASSERT_TRUE(id);
    await([](auto done) { KTServerDataManager::testAndCall(done); });
    EXPECT_EQ(lastApiRequest().value(QStringLiteral("headers")).toObject().value(QStringLiteral("MC-Session")).toString(), *id);
}

TEST_F(ApiLayer, AtMostTwoCallsInFlightInSubmissionOrder)
{
    // Two held answers keep both slots taken. The third call goes to another path, so it would
    // show up in the record at once if it were sent too early.
    server->control(QStringLiteral("hold"), {{QStringLiteral("path"), QStringLiteral("/api/recipes/current")},
                                              {QStringLiteral("count"), 2}});
    QStringList finished;
    for (const QString &path : {QStringLiteral("recipes/current"), QStringLiteral("recipes/current"), QStringLiteral("recipes/previous")}) {
        // The path is copied into the callbacks since they run after the loop is over; the list is
        // captured by reference and outlives them because the queue is drained below.
        KTServerDataManager::callApi(path, [&finished, path](const KTApiOperation &, const QVariant &) { finished.append(path); },
                                     [&finished, path](const KTApiOperation &) { finished.append(path); });
    }
    QCoreApplication::processEvents();
    // Leaves time for a third request to reach the server, so that its absence from the record
    // means something.
    QTest::qWait(500);
    EXPECT_EQ(KTServerDataManager::client().inFlight(), 2);
    EXPECT_TRUE(finished.isEmpty());
    EXPECT_FALSE(apiRequests().contains(QStringLiteral("GET /api/recipes/previous"))) << "the third waits for a free slot";
    server->control(QStringLiteral("release"));
    ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle());
    EXPECT_EQ(finished.size(), 3);
    // The last recorded request is the last one submitted, sent only after a slot came free.
    EXPECT_EQ(apiRequests().last(), QStringLiteral("GET /api/recipes/previous"));
}

TEST_F(ApiLayer, FailuresDecodeIntoErrorRecords)
{
    // A record counts as a validation error when its type begins with Validation, or when there is
    // an error object without a type. NotValidationError does not qualify, and neither does a body
    // with no usable error object.
    struct Case {
        const char *name;
        int status;
        const char *body;
        bool validation;
        // An empty optional means the field must be absent, so a null message and a missing one
        // are expected to look alike.
        std::optional<QString> type, message, property;
    };
    const Case cases[] = {
        {"validation type with property", 400,
         R"({"error": {"__type__": "ValidationIndexError", "message": "taken", "context": "user", "property": "email"}})", true,
         QStringLiteral("ValidationIndexError"), QStringLiteral("taken"), QStringLiteral("email")},
        {"another type", 402, R"({"error": {"__type__": "CreditCardError", "message": "declined"}})", false,
         QStringLiteral("CreditCardError"), QStringLiteral("declined"), std::nullopt},
        {"Validation later in the type", 400, R"({"error": {"__type__": "NotValidationError"}})", false,
         QStringLiteral("NotValidationError"), std::nullopt, std::nullopt},
        {"no type at all", 400, R"({"error": {"message": "bad", "property": "password"}})", true, std::nullopt,
         QStringLiteral("bad"), QStringLiteral("password")},
        {"null message", 400, R"({"error": {"__type__": "X", "message": null}})", false, QStringLiteral("X"), std::nullopt,
         std::nullopt},
        {"no error object", 503, R"({"other": 1})", false, std::nullopt, std::nullopt, std::nullopt},
        {"error is not an object", 500, R"({"error": "boom"})", false, std::nullopt, std::nullopt, std::nullopt},
        {"empty body", 500, "", false, std::nullopt, std::nullopt, std::nullopt},
        {"not JSON", 502, "<html>bad gateway</html>", false, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        // The failure has to be set up before each call, as the call itself is the same in every
        // round.
        failNextApiCall(QStringLiteral("test_error"), c.status, QString::fromUtf8(c.body));
        const auto error = await([](auto done) { KTServerDataManager::testAndCall(done); });
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(error->statusCode, c.status) << c.name;
        // The error arrives through its base type, so the cast tells which kind was created;
        // property is then read only on a validation error.
        const auto *validation = dynamic_cast<KTApiValidationError *>(error.get());
        EXPECT_EQ(validation != nullptr, c.validation) << c.name;
        EXPECT_EQ(error->type, c.type) << c.name;
        EXPECT_EQ(error->message, c.message) << c.name;
        if (validation) {
            EXPECT_EQ(validation->property, c.property) << c.name;
        }
    }
}

TEST(ApiClassification, SuccessNeedsA2xxAndAJsonTypeForABody)
{
    // A body of nothing or blanks succeeds under any of the listed types, as 204 with text/html
    // shows, while a body with content needs a JSON or JavaScript type and must parse.
    const struct {
        int status;
        const char *type;
        const char *body;
        bool success;
        bool hasJson;
    } cases[] = {
        {200, "application/json", R"({"a": 1})", true, true},
        {201, "text/json; charset=utf-8", "[1]", true, true},
        {200, "text/javascript", "[]", true, true},
        {204, "text/html", "", true, false},
        {200, "text/plain", " ", true, false},
        {200, "text/html", "<p>hi</p>", false, false},
        {200, "application/json", "{not json", false, false},
        {302, "application/json", "{}", false, false},
        {500, "application/json", "{}", false, false},
    };
    for (const auto &c : cases) {
        KTApiResponse response{c.status, QByteArray(c.body), QByteArray(c.type), {}, {}};
        QVariant json;
        EXPECT_EQ(KTApiClient::classify(response, json), c.success) << c.status << " " << c.type << " " << c.body;
        // A failed classification must leave no value behind, even where the body would parse, as
        // with 302 and 500 and the body {}.
        EXPECT_EQ(json.isValid() && !json.isNull(), c.hasJson) << c.body;
    }
    // Status 0 with an error text stands for a call that got no HTTP answer.
    KTApiResponse transport{0, {}, {}, {}, QStringLiteral("Connection refused")};
    QVariant json;
    EXPECT_FALSE(KTApiClient::classify(transport, json));
}

TEST_F(ApiLayer, TransportAndCertificateFailuresReachTheFailureBlockWithStatusZero)
{
    // Returns the response given to the failure block, or nothing if that block never ran. The
    // queue is drained before returning because the callback writes to a local variable.
    const auto callOnce = [](KTApiClient &client) {
        std::optional<KTApiResponse> failed;
        client.call(QStringLiteral("test_error"), {}, std::nullopt, false, [](const KTApiOperation &, const QVariant &) {},
                    [&](const KTApiOperation &operation) { failed = operation.response; });
        EXPECT_TRUE(KTDispatch::runMainQueueUntilIdle(std::chrono::seconds(30)));
        return failed;
    };
    // Nothing is expected to listen on port 1 of the local machine, so the connection itself
    // fails.
    KTApiClient closedPort(QUrl(QStringLiteral("https://127.0.0.1:1/api/")), QString());
    const auto refused = callOnce(closedPort);
    ASSERT_TRUE(refused);
    EXPECT_EQ(KTApiError::fromRequest(*refused)->statusCode, 0);
    EXPECT_FALSE(refused->transportError.isEmpty());

    // Without the development authority the service's certificate is not trusted.
    const QByteArray authority = qgetenv("SAVORLANE_CA_FILE");
    // Removed before the client is built and kept away until its call is over, so neither step can
    // pick the authority up.
    qunsetenv("SAVORLANE_CA_FILE");
    KTApiClient untrusting(server->apiBase(), QString());
    const auto untrusted = callOnce(untrusting);
    // Restored before the assertions, because a failing ASSERT leaves the test at once and later
    // tests would run without the authority.
    qputenv("SAVORLANE_CA_FILE", authority);
    ASSERT_TRUE(untrusted);
    EXPECT_EQ(untrusted->statusCode, 0);
    EXPECT_FALSE(untrusted->transportError.isEmpty());
}
