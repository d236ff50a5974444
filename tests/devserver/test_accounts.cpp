// Accounts and sessions over real HTTPS: sign-up, sign-in (password and Facebook token),
// account changes, sign-out and the validation errors' exact shape.
#include "ServiceTest.h"

#include <QJsonArray>
#include <QUuid>

using ServiceFixture::jsonBytes;

namespace {
// Every value is fixed except first_name, so the billing and shipping objects of one user can be
// told apart. street2 is sent as an empty string, not left out. The sign-up test compares the
// service's shipping object with a fresh call of this function, so a key added here must also come
// back in the reply.
QJsonObject address(const QString &firstName)
{
    return {{QStringLiteral("first_name"), firstName}, {QStringLiteral("last_name"), QStringLiteral("Cook")},
            {QStringLiteral("street"), QStringLiteral("1 Main St")}, {QStringLiteral("street2"), QString()},
            {QStringLiteral("city"), QStringLiteral("Toronto")}, {QStringLiteral("province"), QStringLiteral("ON")},
            {QStringLiteral("postal_code"), QStringLiteral("M5V 2T6")}, {QStringLiteral("phone"), QStringLiteral("555")}};
}

// A random UUID in Id128 form is 32 hex digits with no braces or hyphens, so a test can sign up
// several users without running into the 409 for a taken e-mail.
QString freshEmail()
{
    return QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral("@example.org");
}

// The sign-in tests repeat the default password as a literal, so the two must change together.
QJsonObject newUser(const QString &email, const QString &password = QStringLiteral("secret1"))
{
    return {{QStringLiteral("email"), email}, {QStringLiteral("password"), password},
            {QStringLiteral("postal_code"), QStringLiteral("M5V 2T6")}, {QStringLiteral("billing"), address(QStringLiteral("Bill"))},
            {QStringLiteral("shipping"), address(QStringLiteral("Ship"))}};
}

// The identifier can come from either place where the service hands out a session: the MC-Session
// header of a sign-up reply or the top-level uuid in the body of a sign-in reply.
DevServer::Headers session(const QByteArray &identifier)
{
    return {{"MC-Session", identifier}, {"KT-Key", ""}};
}

// Both helpers return the raw reply and check nothing, so the same calls serve the tests that
// expect a refusal.
class Accounts : public ServiceTest {
protected:
    // A successful reply has the new account as its body and an open session in its MC-Session
    // header, so a test can go straight on to authenticated requests without calling signIn.
    DevServer::Reply signUp(const QJsonObject &user) { return service->api("PUT", QStringLiteral("register/user"), jsonBytes(user)); }
    // Credentials are either email with password or facebook_token alone. On success the body
    // holds the session under uuid and the account under user.
    DevServer::Reply signIn(const QJsonObject &credentials)
    {
        return service->api("POST", QStringLiteral("login"), jsonBytes(credentials));
    }
};
}

// Takes one account through two sessions open at once, the first from sign-up and the second from
// sign-in. The order matters: the change needs the second session open, and the last checks need
// it closed while the first is still open.
TEST_F(Accounts, SignUpSignInChangeAndSignOut)
{
    const QString email = freshEmail();
    const DevServer::Reply signedUp = signUp(newUser(email));
    // Everything below is built from this reply, so a failed sign-up ends the test here and prints
    // the body.
    ASSERT_EQ(signedUp.status, 200) << signedUp.body.toStdString();
    const QJsonObject user = signedUp.json().object();
    const QString uuid = user.value(QStringLiteral("uuid")).toString();
    EXPECT_FALSE(uuid.isEmpty());
    // The password goes in with the sign-up but must not come back with the account.
    EXPECT_FALSE(user.contains(QStringLiteral("password")));
    EXPECT_EQ(user.value(QStringLiteral("shipping")).toObject(), address(QStringLiteral("Ship")));
    const QByteArray firstSession = signedUp.header("MC-Session");
    EXPECT_FALSE(firstSession.isEmpty());

    // The account was made with a lower-case address and signs in with it in capitals, so this
    // succeeds only if e-mails are matched without regard to case.
    const DevServer::Reply signedIn =
        signIn({{QStringLiteral("email"), email.toUpper()}, {QStringLiteral("password"), QStringLiteral("secret1")}});
    ASSERT_EQ(signedIn.status, 200) << signedIn.body.toStdString();
    // The top-level uuid identifies the session; the account's own uuid sits inside user.
    const QByteArray secondSession = signedIn.json()[QStringLiteral("uuid")].toString().toUtf8();
    EXPECT_FALSE(secondSession.isEmpty());
    // Signing in opens a further session instead of returning the one from sign-up. The sign-out
    // checks at the end depend on the two being separate.
    EXPECT_NE(secondSession, firstSession);
    EXPECT_EQ(signedIn.json()[QStringLiteral("user")].toObject(), user);

    const QString userPath = QStringLiteral("users/") + uuid;
    // The body also tries to replace the account's uuid. The service still answers 200 and applies
    // the postal code, but the uuid must keep its old value.
    const QJsonObject change{{QStringLiteral("postal_code"), QStringLiteral("10001")}, {QStringLiteral("uuid"), QStringLiteral("forged")}};
    const DevServer::Reply changed = service->api("POST", userPath, jsonBytes(change), session(secondSession));
    ASSERT_EQ(changed.status, 200) << changed.body.toStdString();
    EXPECT_EQ(changed.json()[QStringLiteral("postal_code")].toString(), QStringLiteral("10001"));
    EXPECT_EQ(changed.json()[QStringLiteral("uuid")].toString(), uuid);

    // The third argument is the request body, empty here: the session to close is named by the
    // header alone.
    EXPECT_EQ(service->api("GET", QStringLiteral("logout"), {}, session(secondSession)).json().object(), QJsonObject());
    // The same path, body and headers gave 200 above, so only the sign-out can explain the 401.
    const DevServer::Reply afterSignOut = service->api("POST", userPath, jsonBytes(change), session(secondSession));
    EXPECT_EQ(afterSignOut.status, 401);
    EXPECT_TRUE(hasErrorShape(afterSignOut));
    // A second sign-out is refused like any other request on a closed session; it does not quietly
    // succeed.
    EXPECT_EQ(service->api("GET", QStringLiteral("logout"), {}, session(secondSession)).status, 401);
    // Signing out one session leaves the others open.
    EXPECT_EQ(service->api("POST", userPath, jsonBytes(change), session(firstSession)).status, 200);
}

// Two accounts are needed so that one case can use a session that is open but belongs to the wrong
// user.
TEST_F(Accounts, ChangesNeedThatUsersSession)
{
    const DevServer::Reply owner = signUp(newUser(freshEmail()));
    const DevServer::Reply other = signUp(newUser(freshEmail()));
    const QString ownerPath = QStringLiteral("users/") + owner.json()[QStringLiteral("uuid")].toString();
    const QByteArray change = jsonBytes({{QStringLiteral("postal_code"), QStringLiteral("10001")}});

    // The cases are no session header, an unknown identifier and another user's open session. The
    // last would get through a service that only asked whether the session exists and not whose it
    // is.
    for (const auto &headers : {DevServer::Headers{}, session("no-such-session"), session(other.header("MC-Session"))}) {
        const DevServer::Reply refused = service->api("POST", ownerPath, change, headers);
        EXPECT_EQ(refused.status, 401);
        EXPECT_TRUE(hasErrorShape(refused));
        EXPECT_EQ(errorOf(refused)[QStringLiteral("__type__")].toString(), QStringLiteral("AuthenticationError"));
    }
}

// Sign-ups and changes go through one table, because both must refuse a taken e-mail and a short
// password with the same status, type and property.
TEST_F(Accounts, SignUpAndChangeErrorsNameTheProperty)
{
    const QString taken = freshEmail();
    ASSERT_EQ(signUp(newUser(taken)).status, 200);
    // The changes are made by a second account, so moving to the taken address is a real collision
    // and not an account keeping its own e-mail.
    const DevServer::Reply owner = signUp(newUser(freshEmail()));
    const QString ownerPath = QStringLiteral("users/") + owner.json()[QStringLiteral("uuid")].toString();

    struct Case {
        const char *name;
        bool change;  // a change of an existing account rather than a sign-up
        QByteArray body;
        int status;
        const char *type;
        // Held as a JSON value so that a case can expect null, the answer when the error belongs
        // to no single key, as with a body that is not JSON.
        QJsonValue property;
    };
    // A value that breaks a rule gives 400 with ValidationError, while an address held by another
    // account gives 409 with ValidationIndexError. The capitals in the taken address show that the
    // uniqueness check ignores case, just as sign-in does.
    const Case cases[] = {
        {"malformed e-mail", false, jsonBytes(newUser(QStringLiteral("cook.example.org"))), 400, "ValidationError", QStringLiteral("email")},
        {"no e-mail", false, jsonBytes({{QStringLiteral("password"), QStringLiteral("secret1")}}), 400, "ValidationError", QStringLiteral("email")},
        {"taken e-mail in another case", false, jsonBytes(newUser(taken.toUpper())), 409, "ValidationIndexError", QStringLiteral("email")},
        {"five-character password", false, jsonBytes(newUser(freshEmail(), QStringLiteral("12345"))), 400, "ValidationError", QStringLiteral("password")},
        {"body not JSON", false, "email=a@b.co", 400, "ValidationError", QJsonValue::Null},
        {"change to a taken e-mail", true, jsonBytes({{QStringLiteral("email"), taken}}), 409, "ValidationIndexError", QStringLiteral("email")},
        {"change to a short password", true, jsonBytes({{QStringLiteral("password"), QStringLiteral("abc")}}), 400, "ValidationError", QStringLiteral("password")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A change carries the owner's session so that it gets past authentication and fails on
        // its content.
        const DevServer::Reply reply = c.change ? service->api("POST", ownerPath, c.body, session(owner.header("MC-Session")))
                                                : service->api("PUT", QStringLiteral("register/user"), c.body);
        EXPECT_EQ(reply.status, c.status);
        EXPECT_TRUE(hasErrorShape(reply));
        EXPECT_EQ(errorOf(reply)[QStringLiteral("__type__")].toString(), QLatin1String(c.type));
        // The values are compared without toString(), which would turn null into an empty string.
        // A reply that lacks the key altogether fails too, since an undefined value does not equal
        // null.
        EXPECT_EQ(errorOf(reply)[QStringLiteral("property")], c.property);
        // A refused sign-up must not open a session.
        EXPECT_FALSE(reply.hasHeader("MC-Session"));
    }
}

TEST_F(Accounts, WrongCredentialsAreRefused)
{
    const QString email = freshEmail();
    ASSERT_EQ(signUp(newUser(email)).status, 200);
    // In order: a wrong password for a real account, a good password for an unknown address, no
    // password at all, and a token without the fb-test- start of the one accepted in the next
    // test. All must give the same status and error type.
    const QJsonObject cases[] = {
        {{QStringLiteral("email"), email}, {QStringLiteral("password"), QStringLiteral("wrong-password")}},
        {{QStringLiteral("email"), freshEmail()}, {QStringLiteral("password"), QStringLiteral("secret1")}},
        {{QStringLiteral("email"), email}},
        {{QStringLiteral("facebook_token"), QStringLiteral("real-looking-token")}},
    };
    for (const QJsonObject &credentials : cases) {
        // These cases have no name, so the credentials themselves label a failure.
        SCOPED_TRACE(jsonBytes(credentials).toStdString());
        const DevServer::Reply reply = signIn(credentials);
        EXPECT_EQ(reply.status, 401);
        EXPECT_TRUE(hasErrorShape(reply));
        EXPECT_EQ(errorOf(reply)[QStringLiteral("__type__")].toString(), QStringLiteral("AuthenticationError"));
    }
}

TEST_F(Accounts, FacebookTokenSignsIntoOneAccount)
{
    // The random ending makes the token new to the service, so the first sign-in has to create the
    // account and the second has to find it again.
    const QJsonObject token{{QStringLiteral("facebook_token"), QString(QStringLiteral("fb-test-") + QUuid::createUuid().toString(QUuid::Id128))}};
    const DevServer::Reply first = signIn(token);
    const DevServer::Reply second = signIn(token);
    ASSERT_EQ(first.status, 200) << first.body.toStdString();
    ASSERT_EQ(second.status, 200);
    const QJsonObject user = first.json()[QStringLiteral("user")].toObject();
    EXPECT_EQ(user[QStringLiteral("email")].toString(), token[QStringLiteral("facebook_token")].toString() + QStringLiteral("@facebook.test"));
    EXPECT_EQ(second.json()[QStringLiteral("user")].toObject(), user);
    // Both sign-ins reach the same user, yet each opens its own session.
    EXPECT_NE(first.json()[QStringLiteral("uuid")], second.json()[QStringLiteral("uuid")]);
    // The account has no password, so an empty one does not open it.
    EXPECT_EQ(signIn({{QStringLiteral("email"), user[QStringLiteral("email")]}, {QStringLiteral("password"), QString()}}).status, 401);
}

// Neither request sends a session header, so a device can be registered before anyone signs in.
TEST_F(Accounts, DeviceRegistrationNeedsAToken)
{
    const DevServer::Reply registered =
        service->api("PUT", QStringLiteral("register/device"), jsonBytes({{QStringLiteral("token"), QStringLiteral("a1b2c3")}}));
    EXPECT_EQ(registered.status, 200);
    EXPECT_EQ(registered.json().object(), QJsonObject());
    // An object without keys is still valid JSON, so the 400 is about the missing token, and the
    // error names that property.
    const DevServer::Reply refused = service->api("PUT", QStringLiteral("register/device"), jsonBytes({}));
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(errorOf(refused)[QStringLiteral("property")].toString(), QStringLiteral("token"));
}
