/*
 * Drives the KTServerDataManager calls through the test API and checks two sides of each: the
 * request that went out, read back with lastApiRequest(), and what the call left behind in
 * KTDataManager. A call is wrapped in await, whose result is compared with nullptr for success and
 * read as an error otherwise. The steps inside a test build on one another through the shared
 * session, so their order matters: an account has to be registered before it can be taken, logged
 * in to or saved.
 */
#include "ApiTestSupport.h"

#include "model/KTRecipe.h"
#include "account/KTDeliveryWindow.h"
#include "account/KTDiscount.h"
#include "platform/KTConfig.h"
#include "platform/KTUserDefaults.h"

#include <QJsonDocument>

class Endpoints : public ApiTest
{
protected:
    // Fills in the user object the session already holds and registers that same object, so the
    // results are read from the session afterwards. The fixed postal code is what
    // LoginLogoutAndSaveUser later expects to get back. The result is null when the sign-up
    // worked.
    static std::shared_ptr<KTApiError> signUp(const QString &email, const QString &password)
    {
        auto user = KTDataManager::session()->user();
        user->email = email;
        user->password = password;
        user->postalCode = QStringLiteral("10001");
        return await([&](auto done) { KTServerDataManager::registerUser(user, done); });
    }
};

TEST_F(Endpoints, SignUpTakesTheSessionFromTheHeaderAndDropsThePassword)
{
    ASSERT_EQ(signUp(QStringLiteral("new-cook@example.org"), QStringLiteral("longpassword")), nullptr);
    const auto session = KTDataManager::session();
    EXPECT_TRUE(session->isLoggedIn());
    EXPECT_FALSE(session->user()->password) << "the password is not kept after sign-up";
    EXPECT_TRUE(session->user()->uuid);
    const QJsonObject sent = QJsonDocument::fromJson(lastApiRequest().value(QStringLiteral("body")).toString().toUtf8()).object();
    EXPECT_FALSE(sent.contains(QStringLiteral("__type__"))) << "the type tag is not sent";
    EXPECT_EQ(lastApiRequest().value(QStringLiteral("method")).toString(), QStringLiteral("PUT"));

    // Signing out locally leaves the account on the server, which is what makes the address taken
    // below. It also gives the last isLoggedIn() check its meaning: a session left from the first
    // sign-up would hide whether the refused one opened its own.
    signOutLocally();
    const auto taken = signUp(QStringLiteral("new-cook@example.org"), QStringLiteral("longpassword"));
    ASSERT_TRUE(taken);
    // The cast gives null for any other kind of error, so the assertion ends the test before type
    // and property are read. The raw pointer stays valid because taken keeps the error alive.
    auto *validation = dynamic_cast<KTApiValidationError *>(taken.get());
    ASSERT_TRUE(validation) << "a taken e-mail is a validation error";
    EXPECT_EQ(validation->type, QStringLiteral("ValidationIndexError"));
    EXPECT_EQ(validation->property, QStringLiteral("email"));
    EXPECT_FALSE(KTDataManager::session()->isLoggedIn());

    // The address is a fresh one, so the refusal can be put down to the three-character password
    // and not to a taken e-mail.
    const auto shortPassword = signUp(QStringLiteral("other@example.org"), QStringLiteral("abc"));
    ASSERT_TRUE(dynamic_cast<KTApiValidationError *>(shortPassword.get()));
    EXPECT_EQ(dynamic_cast<KTApiValidationError *>(shortPassword.get())->property, QStringLiteral("password"));
}

TEST_F(Endpoints, LoginLogoutAndSaveUser)
{
    ASSERT_EQ(signUp(QStringLiteral("login-cook@example.org"), QStringLiteral("longpassword")), nullptr);
    signOutLocally();
    // The account exists, so this failure comes from the password alone, and it must leave the
    // user signed out.
    const auto wrong = await([](auto done) { KTServerDataManager::login(QStringLiteral("login-cook@example.org"), QStringLiteral("nope-nope"), done); });
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->statusCode, 401);
    EXPECT_FALSE(KTDataManager::isLoggedIn());

    ASSERT_EQ(await([](auto done) { KTServerDataManager::login(QStringLiteral("login-cook@example.org"), QStringLiteral("longpassword"), done); }),
              nullptr);
    ASSERT_TRUE(KTDataManager::isLoggedIn());
    EXPECT_EQ(KTDataManager::session()->user()->postalCode, QStringLiteral("10001")) << "the user comes back from the server";

    // The city is changed on the session's own user, which is then passed by reference. The uuid
    // in the expected path is dereferenced without a check, so this part relies on the login above
    // having succeeded.
    auto user = KTDataManager::session()->user();
    user->shipping()->city = QStringLiteral("Springfield");
    ASSERT_EQ(await([&](auto done) { KTServerDataManager::saveUser(*user, done); }), nullptr);
    EXPECT_EQ(lastApiRequest().value(QStringLiteral("method")).toString(), QStringLiteral("POST"));
    EXPECT_EQ(lastApiRequest().value(QStringLiteral("path")).toString(), QStringLiteral("/api/users/") + *user->uuid);

    ASSERT_EQ(await([](auto done) { KTServerDataManager::logoutAndCall(done); }), nullptr);
    EXPECT_FALSE(KTDataManager::isLoggedIn());
    EXPECT_EQ(KTDataManager::session()->user()->email, QStringLiteral("login-cook@example.org")) << "the e-mail stays for the next sign-in";

    // Passing one string instead of two picks the overload that signs in with a token.
    ASSERT_EQ(await([](auto done) { KTServerDataManager::login(QStringLiteral("fb-test-token-1"), done); }), nullptr);
    EXPECT_TRUE(KTDataManager::isLoggedIn());
}

TEST_F(Endpoints, WeeksWindowsDiscountsAndDevice)
{
    ASSERT_EQ(await([](auto done) { KTServerDataManager::getCurrentWeekAndCall(done); }), nullptr);
    ASSERT_EQ(await([](auto done) { KTServerDataManager::getPreviousWeekAndCall(done); }), nullptr);
    // value_or turns a week that was never stored into an empty list, so a missing week fails the
    // expectation instead of dereferencing an empty optional.
    EXPECT_FALSE(KTDataManager::currentWeek().value_or(QStringList()).isEmpty());
    EXPECT_FALSE(KTDataManager::previousWeek().value_or(QStringList()).isEmpty());

    const auto user = KTDataManager::session()->user();
    ASSERT_EQ(await([](auto done) { KTServerDataManager::deliveryWindows(QStringLiteral("60614"), done); }), nullptr);
    ASSERT_FALSE(user->deliveryWindows.isEmpty());
    // Remembered before the failing look-up, so that the comparison after it shows the list was
    // neither emptied nor replaced.
    const auto firstWindow = user->deliveryWindows.first()->ID();
    const auto unknown = await([](auto done) { KTServerDataManager::deliveryWindows(QStringLiteral("00000"), done); });
    ASSERT_TRUE(unknown);
    EXPECT_EQ(user->deliveryWindows.first()->ID(), firstWindow) << "a failure leaves the list";

    ASSERT_EQ(await([](auto done) { KTServerDataManager::discount(QStringLiteral("FIVEDOLLARS"), done); }), nullptr);
    ASSERT_TRUE(user->discount);
    EXPECT_EQ(user->discount->type(), 2);
    EXPECT_EQ(user->discount->amount(), 500);
    // A failed look-up acts differently here than for delivery windows: the old discount goes,
    // while the old windows stay. Code that shows a discount must therefore expect it to be unset
    // after a failure.
    const auto missing = await([](auto done) { KTServerDataManager::discount(QStringLiteral("NOPE"), done); });
    ASSERT_TRUE(missing);
    EXPECT_FALSE(user->discount) << "a new look-up first drops the old discount";

    // Typed input is one path segment, never a different path.
    await([](auto done) { KTServerDataManager::deliveryWindows(QStringLiteral("../recipes/current?x=1"), done); });
    // Put into the path unescaped, the input would give
    // /api/delivery_windows/../recipes/current?x=1, which resolves to /api/recipes/current with a
    // query. The call's own result is ignored, since the path sent is what counts.
    EXPECT_TRUE(lastApiRequest().value(QStringLiteral("path")).toString().startsWith(QLatin1String("/api/delivery_windows/")))
        << "the request stayed on the delivery windows path";

    ASSERT_EQ(await([](auto done) { KTServerDataManager::registerDevice(QStringLiteral("a1b2c3d4"), done); }), nullptr);
    EXPECT_EQ(lastApiRequest().value(QStringLiteral("method")).toString(), QStringLiteral("PUT"));
}

TEST_F(Endpoints, UpdateCheckImportsThenFiltersByTheLastUpdate)
{
    // With no stored date the check has nothing to filter by and asks for everything; a date left
    // by earlier work would turn the first request into the filtered POST.
    KTDataManager::defaults().removeObject(KTDataManager::kLastUpdatedKey);
    // One second of slack lets a date stored without its milliseconds pass: a start at
    // 12:00:05.700 and a stored 12:00:05 still compare as later than 12:00:04.700.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    ASSERT_EQ(await([](auto done) { KTServerDataManager::checkForUpdateAndCall(done); }), nullptr);
    EXPECT_EQ(lastApiRequest().value(QStringLiteral("method")).toString(), QStringLiteral("GET")) << "first time: everything";
    EXPECT_FALSE(KTRecipe::all().isEmpty());
    const auto last = KTDataManager::lastUpdated();
    ASSERT_TRUE(last);
    EXPECT_GE(*last, before);

    // This second check depends on the date the first one stored, which now goes out as a filter
    // in the request body. The status of -1 marks an error that did not come from an HTTP status.
    const auto nothingNew = await([](auto done) { KTServerDataManager::checkForUpdateAndCall(done); });
    ASSERT_TRUE(nothingNew) << "nothing changed is reported as an error";
    EXPECT_EQ(nothingNew->statusCode, -1);
    EXPECT_EQ(lastApiRequest().value(QStringLiteral("method")).toString(), QStringLiteral("POST"));
    EXPECT_TRUE(lastApiRequest().value(QStringLiteral("body")).toString().contains(QStringLiteral("> updated")));
    EXPECT_EQ(KTDataManager::lastUpdated(), last) << "no import, no new date";
}

TEST_F(Endpoints, UpdateCheckAnswersThatAreNoRecipeListImportNothing)
{
    // The status tells the outcomes apart: -1 with the app's own error domain for nothing new, the
    // plain 200 without a type for an answer that could not be read, and the server's status and
    // type when it sent an error itself.
    const struct {
        int status;
        const char *body;
        int expectedStatus;
        std::optional<QString> expectedType;
    } cases[] = {
        // JSON that is no list, and an empty answer: nothing new.
        {200, R"({"note":"no list"})", -1, KTConfig::errorDomain()},
        {200, " \n ", -1, KTConfig::errorDomain()},
        // A cut list, which is not JSON: a failure.
        {200, R"([{"uuid":"cut)", 200, std::nullopt},
        // An error answer keeps its body for the error.
        {503, R"({"error":{"__type__":"TestError","message":"busy"}})", 503, QStringLiteral("TestError")},
    };
    for (const auto &c : cases) {
        // Cleared in every pass, so that the last check of the pass speaks for this case alone.
        // The canned answer is likewise set up anew before the call that is to receive it.
        KTDataManager::defaults().removeObject(KTDataManager::kLastUpdatedKey);
        failNextApiCall(QStringLiteral("recipes/available"), c.status, QString::fromUtf8(c.body));
        const auto error = await([](auto done) { KTServerDataManager::checkForUpdateAndCall(done); });
        ASSERT_TRUE(error) << c.body;
        EXPECT_EQ(error->statusCode, c.expectedStatus) << c.body;
        EXPECT_EQ(error->type, c.expectedType) << c.body;
        EXPECT_FALSE(KTDataManager::lastUpdated()) << c.body << ": nothing imported, no new date";
    }
}
