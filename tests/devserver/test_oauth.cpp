// The identity provider over real HTTPS: the authorization page's redirects and refusals, the
// consent control, the PKCE code exchange (S256, single use, expiry), sign-in with the issued
// token, and the request log keeping no secret of either flow.
#include "ServiceTest.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QUrlQuery>

using ServiceFixture::jsonBytes;

namespace {
// Nothing has to listen on this port: the redirect is not followed, and the tests read the target
// from the Location header.
const QString loopback = QStringLiteral("http://127.0.0.1:51234/oauth/callback");
// PKCE allows 43 to 128 characters from the unreserved set, and this has 52. The authorization
// request carries only its hash; the text itself is sent first in the code exchange.
const QString verifier = QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk-verifier");

// The S256 transform of PKCE. A SHA-256 digest has 32 bytes, which base64 turns into 43 characters
// and one '='. The standard wants the URL alphabet and no padding, so both options are needed for
// the service to find a match.
QString challengeOf(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

using Parameters = QList<QPair<QString, QString>>;

// A complete request that the service approves. The refusal tests change one parameter of it at a
// time, so that the refusal can be put down to that change.
Parameters authorizeParameters(const QString &redirect = loopback)
{
    return {{QStringLiteral("response_type"), QStringLiteral("code")},
            {QStringLiteral("client_id"), DevServer::oauthClientId()},
            {QStringLiteral("redirect_uri"), redirect},
            {QStringLiteral("scope"), QStringLiteral("public_profile email user_location")},
            {QStringLiteral("state"), QStringLiteral("st-42")},
            {QStringLiteral("code_challenge"), challengeOf(verifier)},
            {QStringLiteral("code_challenge_method"), QStringLiteral("S256")}};
}

// Works on its own copy, so the caller's list is left alone. Without a value the parameter is
// dropped altogether, which is different from sending it empty. A changed parameter moves to the
// end of the list.
Parameters replaced(Parameters parameters, const QString &name, const std::optional<QString> &value)
{
    parameters.removeIf([&](const auto &pair) { return pair.first == name; });
    if (value)
        parameters.append({name, *value});
    return parameters;
}

// Serves both as the query of the authorization page and as the form body of the exchange. Values
// are percent-encoded, so "a b&c" becomes "a%20b%26c" and cannot split a pair. Names are written
// as they are and must be plain.
QByteArray encoded(const Parameters &parameters)
{
    QByteArray text;
    for (const auto &[name, value] : parameters)
        text += (text.isEmpty() ? "" : "&") + name.toUtf8() + '=' + QUrl::toPercentEncoding(value);
    return text;
}

// The helpers follow the flow: authorize() opens the page, redirectedTo() reads the answer from
// the redirect, approvedCode() takes the code out of it, exchange() trades the code for a token
// and signIn() uses the token. consent() changes how the service answers the page.
class OAuth : public ServiceTest {
protected:
    DevServer::Reply authorize(const Parameters &parameters)
    {
        // The text is appended, not resolved, so the base address has to end in a slash. The
        // encoded parameters are plain ASCII, which makes the Latin-1 conversion lossless.
        return service->send("GET", QUrl(service->oauthBase().toString() + QStringLiteral("authorize?")
                                         + QString::fromLatin1(encoded(parameters))));
    }
    // The parameters the page redirected with, checked to go back to `redirect`.
    QUrlQuery redirectedTo(const Parameters &parameters, const QString &redirect = loopback)
    {
        const DevServer::Reply reply = authorize(parameters);
        // These checks do not stop the test. When there is no redirect the failure is recorded
        // with the body, and the caller gets an empty query.
        EXPECT_EQ(reply.status, 302) << reply.body.toStdString();
        const QString location = QString::fromUtf8(reply.header("Location"));
        // Including the '?' in the prefix makes sure that nothing was added to the path of the
        // redirect address.
        EXPECT_TRUE(location.startsWith(redirect + QLatin1Char('?'))) << location.toStdString();
        // The query is taken still encoded. Decoding it here would turn an escaped '&' inside a
        // value into a separator; the callers decode single values instead.
        return QUrlQuery(QUrl(location).query(QUrl::FullyEncoded));
    }
    // Each call runs a new authorization, so tests that need an unspent code call it again. The
    // code is decoded because exchange() encodes it once more. It is empty when the redirect
    // carried no code.
    QString approvedCode(const QString &redirect = loopback)
    {
        return redirectedTo(authorizeParameters(redirect), redirect).queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    }
    // The redirect must be the one used in the authorization request, since the service compares
    // the two; the "other redirect" row in ExchangeRefusals relies on that.
    Parameters tokenParameters(const QString &code, const QString &redirect = loopback)
    {
        return {{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                {QStringLiteral("code"), code},
                {QStringLiteral("redirect_uri"), redirect},
                {QStringLiteral("client_id"), DevServer::oauthClientId()},
                {QStringLiteral("code_verifier"), verifier}};
    }
    // The content type is part of the request's meaning here: the endpoint reads only form bodies,
    // as ExchangeRefusals checks with a JSON one.
    DevServer::Reply exchange(const Parameters &form)
    {
        return service->send("POST", service->oauthBase().resolved(QUrl(QStringLiteral("token"))), encoded(form),
                             {{"Content-Type", "application/x-www-form-urlencoded"}});
    }
    // Uses the API's ordinary login call, with the token in place of an email and password.
    DevServer::Reply signIn(const QString &token)
    {
        return service->api("POST", QStringLiteral("login"), jsonBytes({{QStringLiteral("facebook_token"), token}}));
    }
    DevServer::Reply consent(const QJsonObject &answer) { return service->control(QStringLiteral("oauth"), answer); }
};

// Reads the error as plain text at the top level of the reply. When it is missing the result is
// empty, so a comparison with an expected code fails.
QString errorCode(const DevServer::Reply &reply)
{
    return reply.json().object().value(QStringLiteral("error")).toString();
}
}

TEST_F(OAuth, ApprovedCodeBecomesATokenThatSignsInOnce)
{
    // Two kinds of redirect are accepted, a loopback address and the app's own scheme, and the
    // whole flow has to work for both.
    for (const QString &redirect : {loopback, QStringLiteral("savorlane://oauth/callback")}) {
        const QUrlQuery answer = redirectedTo(authorizeParameters(redirect), redirect);
        // The state must come back unchanged, as a client uses it to match the answer to its own
        // request.
        EXPECT_EQ(answer.queryItemValue(QStringLiteral("state")), QStringLiteral("st-42"));
        const QString code = answer.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
        ASSERT_FALSE(code.isEmpty());

        const DevServer::Reply issued = exchange(tokenParameters(code, redirect));
        ASSERT_EQ(issued.status, 200) << issued.body.toStdString();
        const QJsonObject token = issued.json().object();
        EXPECT_EQ(token.value(QStringLiteral("token_type")).toString(), QStringLiteral("bearer"));
        EXPECT_GT(token.value(QStringLiteral("expires_in")).toInt(), 0);
        const QString accessToken = token.value(QStringLiteral("access_token")).toString();
        ASSERT_FALSE(accessToken.isEmpty());

        // The token is only useful if the API accepts it, so the test goes on from the identity
        // provider to the login and expects a user's uuid.
        const DevServer::Reply signedIn = signIn(accessToken);
        ASSERT_EQ(signedIn.status, 200) << signedIn.body.toStdString();
        EXPECT_FALSE(signedIn.json().object().value(QStringLiteral("uuid")).toString().isEmpty());

        // Exactly the form that worked before, so the only difference is that the code has been
        // spent.
        const DevServer::Reply replayed = exchange(tokenParameters(code, redirect));
        EXPECT_EQ(replayed.status, 400);
        EXPECT_EQ(errorCode(replayed), QStringLiteral("invalid_grant")) << "a code is good for one exchange";
    }
    // Tokens from the exchange are not the only ones accepted: this one was not issued here and
    // signs in, while the next one is turned away.
    EXPECT_EQ(signIn(QStringLiteral("fb-test-still-works")).status, 200);
    EXPECT_EQ(signIn(QStringLiteral("never-issued")).status, 401);
}

TEST_F(OAuth, UnknownClientOrRedirectGetsAPageNeverARedirect)
{
    // Each row makes the client or the redirect address unacceptable. The loopback rows show how
    // exact the match is: http only, the address in digits, a port, the fixed path, and no query
    // or user info.
    const struct {
        const char *name;
        Parameters parameters;
    } cases[] = {
        {"unknown client", replaced(authorizeParameters(), QStringLiteral("client_id"), QStringLiteral("someone-else"))},
        {"no client", replaced(authorizeParameters(), QStringLiteral("client_id"), std::nullopt)},
        {"no redirect", replaced(authorizeParameters(), QStringLiteral("redirect_uri"), std::nullopt)},
        {"other host", authorizeParameters(QStringLiteral("http://evil.example:5000/oauth/callback"))},
        {"localhost by name", authorizeParameters(QStringLiteral("http://localhost:5000/oauth/callback"))},
        {"no port", authorizeParameters(QStringLiteral("http://127.0.0.1/oauth/callback"))},
        {"other path", authorizeParameters(QStringLiteral("http://127.0.0.1:5000/other"))},
        {"with a query", authorizeParameters(QStringLiteral("http://127.0.0.1:5000/oauth/callback?next=x"))},
        {"with user info", authorizeParameters(QStringLiteral("http://me@127.0.0.1:5000/oauth/callback"))},
        {"https loopback", authorizeParameters(QStringLiteral("https://127.0.0.1:5000/oauth/callback"))},
        {"other scheme path", authorizeParameters(QStringLiteral("savorlane://recipe/callback"))},
    };
    for (const auto &c : cases) {
        const DevServer::Reply reply = authorize(c.parameters);
        EXPECT_EQ(reply.status, 400) << c.name;
        // In OAuth an error may be sent to the redirect address only once the client and the
        // address are known to belong together. Until then the answer has to stay on the page, so
        // a Location header would be wrong even beside status 400.
        EXPECT_FALSE(reply.hasHeader("Location")) << c.name;
    }
}

TEST_F(OAuth, MalformedRequestsRedirectWithAnError)
{
    // Client and redirect are valid in these rows, so the error travels back to the client in the
    // redirect. A missing method counts as invalid because PKCE then assumes "plain", which is
    // refused as well. The short challenge has 3 characters where S256 gives 43.
    const struct {
        const char *name;
        Parameters parameters;
        const char *error;
    } cases[] = {
        {"implicit grant", replaced(authorizeParameters(), QStringLiteral("response_type"), QStringLiteral("token")),
         "unsupported_response_type"},
        {"plain challenge", replaced(authorizeParameters(), QStringLiteral("code_challenge_method"), QStringLiteral("plain")),
         "invalid_request"},
        {"no method", replaced(authorizeParameters(), QStringLiteral("code_challenge_method"), std::nullopt), "invalid_request"},
        {"short challenge", replaced(authorizeParameters(), QStringLiteral("code_challenge"), QStringLiteral("abc")),
         "invalid_request"},
        {"no state", replaced(authorizeParameters(), QStringLiteral("state"), std::nullopt), "invalid_request"},
    };
    for (const auto &c : cases) {
        const QUrlQuery answer = redirectedTo(c.parameters);
        EXPECT_EQ(answer.queryItemValue(QStringLiteral("error")), QLatin1String(c.error)) << c.name;
        // An error answer must not carry a code too, or a client that looks for the code first
        // would go on with the exchange.
        EXPECT_FALSE(answer.hasQueryItem(QStringLiteral("code"))) << c.name;
    }
}

TEST_F(OAuth, ConsentControlAnswersTheFollowingAuthorizations)
{
    // The second description contains '&', '<', '>' and '%', which would break the query if the
    // service did not encode them. It has to come back character for character.
    const struct {
        const char *name;
        QJsonObject consent;
        QString error;
        QString description;
    } cases[] = {
        {"deny", {{QStringLiteral("consent"), QStringLiteral("deny")}}, QStringLiteral("access_denied"), {}},
        {"error with a description",
         {{QStringLiteral("consent"), QStringLiteral("error")}, {QStringLiteral("error"), QStringLiteral("temporarily_unavailable")},
          {QStringLiteral("error_description"), QStringLiteral("Try again & <soon>, 100% sure")}},
         QStringLiteral("temporarily_unavailable"), QStringLiteral("Try again & <soon>, 100% sure")},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(consent(c.consent).status, 200) << c.name;
        // The setting is not used up by one authorization; it holds until it is changed or reset,
        // so the second round must give the same answer.
        for (int twice = 0; twice < 2; ++twice) {
            const QUrlQuery answer = redirectedTo(authorizeParameters());
            EXPECT_EQ(answer.queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded), c.error) << c.name;
            // The "deny" row expects an empty description. A parameter that is missing also reads
            // as empty, so both forms pass.
            EXPECT_EQ(answer.queryItemValue(QStringLiteral("error_description"), QUrl::FullyDecoded), c.description) << c.name;
            EXPECT_EQ(answer.queryItemValue(QStringLiteral("state")), QStringLiteral("st-42")) << c.name;
            EXPECT_FALSE(answer.hasQueryItem(QStringLiteral("code"))) << c.name;
        }
    }
    EXPECT_EQ(consent({{QStringLiteral("consent"), QStringLiteral("maybe")}}).status, 400);
    // Puts the consent back to approving, which the next line proves by getting a code.
    ASSERT_EQ(service->control(QStringLiteral("reset")).status, 200);
    EXPECT_FALSE(approvedCode().isEmpty()) << "a reset approves again";
}

TEST_F(OAuth, ExchangeRefusals)
{
    // Differs from the usual address only in the port, so the comparison at the exchange has to
    // cover the whole address.
    const QString other = QStringLiteral("http://127.0.0.1:51235/oauth/callback");
    const struct {
        const char *name;
        // A function and not a finished form, because the code is known only once the loop below
        // has run an authorization for the row.
        std::function<Parameters(const QString &code)> form;
        const char *error;
    } cases[] = {
        {"wrong verifier", [&](const QString &code) {
             return replaced(tokenParameters(code), QStringLiteral("code_verifier"), verifier + QStringLiteral("x"));
         }, "invalid_grant"},
        {"the challenge as a plain verifier", [&](const QString &code) {
             // The challenge is visible in the authorization request. Sending it as the verifier
             // must fail, which shows that the service hashes what it receives before comparing.
             return replaced(tokenParameters(code), QStringLiteral("code_verifier"), challengeOf(verifier));
         }, "invalid_grant"},
        {"other redirect", [&](const QString &code) { return tokenParameters(code, other); }, "invalid_grant"},
        {"other client", [&](const QString &code) {
             return replaced(tokenParameters(code), QStringLiteral("client_id"), QStringLiteral("someone-else"));
         }, "invalid_grant"},
        {"unknown code", [&](const QString &) { return tokenParameters(QStringLiteral("made-up")); }, "invalid_grant"},
        {"no verifier", [&](const QString &code) {
             return replaced(tokenParameters(code), QStringLiteral("code_verifier"), std::nullopt);
         }, "invalid_request"},
        {"other grant", [&](const QString &code) {
             return replaced(tokenParameters(code), QStringLiteral("grant_type"), QStringLiteral("password"));
         }, "unsupported_grant_type"},
    };
    for (const auto &c : cases) {
        // Each row needs its own code, since a refused exchange may already have spent the
        // previous one.
        const QString code = approvedCode();
        const DevServer::Reply refused = exchange(c.form(code));
        EXPECT_EQ(refused.status, 400) << c.name;
        EXPECT_EQ(errorCode(refused), QLatin1String(c.error)) << c.name;
        // Only rows that sent the real code and got invalid_grant are tried again, now with a
        // correct form. "wrong verifier" qualifies, so its code must be gone. "unknown code" is
        // skipped because the real code was not sent, and the rows with other errors are not
        // checked for this.
        if (QLatin1String(c.error) == QLatin1String("invalid_grant") && c.form(code).contains({QStringLiteral("code"), code})) {
            EXPECT_EQ(errorCode(exchange(tokenParameters(code))), QStringLiteral("invalid_grant"))
                << c.name << ": a refused attempt spends the code";
        }
    }

    const DevServer::Reply json = service->send("POST", service->oauthBase().resolved(QUrl(QStringLiteral("token"))),
                                                jsonBytes({{QStringLiteral("code"), approvedCode()}}));
    EXPECT_EQ(errorCode(json), QStringLiteral("invalid_request")) << "only a form body is read";

    // Set before the code is approved. With a lifetime of zero the code has expired by the time
    // the exchange arrives, so the test need not sleep.
    ASSERT_EQ(consent({{QStringLiteral("code_lifetime_ms"), 0}}).status, 200);
    EXPECT_EQ(errorCode(exchange(tokenParameters(approvedCode()))), QStringLiteral("invalid_grant")) << "an expired code";
}

TEST_F(OAuth, TokensIssuedWhileRefusingDoNotSignIn)
{
    // The exchange still succeeds with this setting and only the login fails, so a client can be
    // tested against a refusal that comes after a token was issued.
    ASSERT_EQ(consent({{QStringLiteral("refuse_at_login"), true}}).status, 200);
    const DevServer::Reply issued = exchange(tokenParameters(approvedCode()));
    ASSERT_EQ(issued.status, 200);
    const DevServer::Reply refused = signIn(issued.json().object().value(QStringLiteral("access_token")).toString());
    EXPECT_EQ(refused.status, 401);
    EXPECT_TRUE(hasErrorShape(refused));
}

TEST_F(OAuth, RequestLogKeepsNoSecret)
{
    // The real values are kept so that the log can be searched for them afterwards.
    const QString code = approvedCode();
    const QString token = exchange(tokenParameters(code)).json().object().value(QStringLiteral("access_token")).toString();
    // An empty token would be found in any text, and the search below would then fail for the
    // wrong reason.
    ASSERT_FALSE(token.isEmpty());
    signIn(token);
    service->api("POST", QStringLiteral("login"),
                 jsonBytes({{QStringLiteral("email"), QStringLiteral("a@example.org")},
                            {QStringLiteral("password"), QStringLiteral("hunter22")}}));
    // The password sits one level down, so masking only the top level of a body would leave it in
    // the log. The email beside it must remain.
    service->api("PUT", QStringLiteral("register/user"),
                 jsonBytes({{QStringLiteral("user"), QJsonObject{{QStringLiteral("password"), QStringLiteral("nested-secret")}}},
                            {QStringLiteral("email"), QStringLiteral("kept@example.org")}}));
    // Puts both values in a query string, next to a harmless parameter that must survive.
    service->api("GET", QStringLiteral("recipes/current?code=") + code + QStringLiteral("&access_token=") + token
                            + QStringLiteral("&page=2"));

    // Searching the log as one text covers paths, headers and bodies alike, wherever a value might
    // have ended up.
    const QByteArray log = QJsonDocument(service->requests()).toJson();
    // The verifier reached the service in the body of the exchange, so form bodies are covered
    // too.
    for (const QString &secret : {code, token, verifier, QStringLiteral("hunter22"), QStringLiteral("nested-secret")})
        EXPECT_FALSE(log.contains(secret.toUtf8())) << secret.toStdString();
    // Shows that the search above did not pass merely because the log was empty. "code_challenge="
    // starts with the name of a masked parameter but must stay, so names have to be matched in
    // full.
    for (const char *kept : {"kept@example.org", "page=2", "code_challenge=", "client_id=savorlane-app"})
        EXPECT_TRUE(log.contains(kept)) << kept << ": only the secrets' values are masked";
}
