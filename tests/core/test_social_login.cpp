// The social sign-in against the development service's identity provider: the test plays the
// browser (it fetches the authorization page without following it and brings the redirect back
// through the loopback listener or the application's scheme), and the issued token signs in at
// the service. Refusals, forged or late redirects and the log's silence about secrets.
#include "core/KTPkce.h"
#include "core/KTSocialLogin.h"
#include "platform/KTClock.h"

#include "ApiTestSupport.h"
#include "OpenedUrls.h"
#include "TestSupport.h"

#include <QLoggingCategory>
#include <QUrlQuery>

namespace {
const QString schemeCallback = QStringLiteral("savorlane://oauth/callback");

// The two ways a redirect returns to the application: an HTTP request to its local listener, or a
// URL opened through its own scheme.
enum class Delivery { Loopback, Scheme };

bool waitUntil(const std::function<bool()> &done, int timeoutMs = 15000)
{
    return TestSupport::waitUntil(done, timeoutMs);
}

// Lets the event loop run a little, for things that must *not* happen.
void settle()
{
    // The condition is never true, so the full 300 ms pass while events are handled; the false
    // result is expected and dropped.
    waitUntil([] { return false; }, 300);
}

QString parameter(const QUrl &url, const QString &name)
{
    // The query stays encoded until the value has been picked out, so an escaped & or = inside a
    // value cannot split it. A missing parameter gives an empty string.
    return QUrlQuery(url.query(QUrl::FullyEncoded)).queryItemValue(name, QUrl::FullyDecoded);
}

// Every message the application logs while it lives, debug ones included.
class LogCapture
{
public:
    LogCapture()
    {
        // The list is static and survives the previous capture, so it has to be emptied here.
        messages().clear();
        QLoggingCategory::setFilterRules(QStringLiteral("savorlane.*.debug=true"));
        // Qt takes a plain function pointer here, so the lambda cannot capture this; that is why
        // messages() is static. The previous handler is not called, so captured messages are not
        // passed on to it.
        previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &message) {
            messages().append(message);
        });
    }
    ~LogCapture()
    {
        // Puts the earlier handler back, but clears the filter rules instead of restoring any that
        // were set before.
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
    }
    static QStringList &messages()
    {
        static QStringList all;
        return all;
    }

private:
    QtMessageHandler previous = nullptr;
};

// Runs sign-in flows on the shared KTSocialLogin and tallies its two outcomes, success in signedIn
// and errors in failures. The usual path is press() for the authorization address, consentTo() for
// the redirect, deliver() to bring it back, then waiting on finished().
class SocialLogin : public ApiTest
{
protected:
    void SetUp() override
    {
        ApiTest::SetUp();
        KTClock::reset();
        // The login object is shared by the tests, so a flow left waiting would make the next
        // logIn() refuse. The signals are connected after this reset, so it cannot add to the
        // counters.
        login().reset();
        connections = {QObject::connect(&login(), &KTSocialLogin::loggedIn, [this] { ++signedIn; }),
                       QObject::connect(&login(), &KTSocialLogin::failed,
                                        [this](const KTSocialLogin::Error &error) { failures.append(error); })};
    }
    void TearDown() override
    {
        // The lambdas capture this fixture, so they are disconnected before the reset below and
        // before the fixture is destroyed.
        for (const auto &connection : connections)
            QObject::disconnect(connection);
        login().reset();
        KTClock::reset();
    }

    static KTSocialLogin &login() { return KTSocialLogin::shared(); }

    // Presses the button and returns the address it opened in the "browser".
    QUrl press()
    {
        // The count is compared with its earlier value because a test may press more than once.
        // The failed checks do not stop the test, hence the guard against calling last() on an
        // empty list.
        const qsizetype before = browser.opened.size();
        EXPECT_TRUE(login().logIn());
        EXPECT_EQ(browser.opened.size(), before + 1);
        return browser.opened.isEmpty() ? QUrl() : browser.opened.last();
    }
    // What the provider's page redirects the browser to.
    QUrl consentTo(const QUrl &authorize)
    {
        // The redirect is returned unvisited, so a test can alter it, delay it or deliver it
        // twice.
        const DevServer::Reply page = server->send("GET", authorize);
        EXPECT_EQ(page.status, 302) << page.body.toStdString();
        return QUrl(QString::fromUtf8(page.header("Location")));
    }
    // Brings the redirect back as the browser would, or through the application's scheme.
    // The loopback listener's HTTP status (0 when it no longer listens); 0 for the scheme.
    int deliver(const QUrl &redirect, Delivery delivery)
    {
        if (delivery == Delivery::Loopback)
            return server->send("GET", redirect).status;
        // Only the query moves to the scheme address, still encoded, so the code and state arrive
        // exactly as the provider wrote them.
        QUrl viaScheme(schemeCallback);
        viaScheme.setQuery(redirect.query(QUrl::FullyEncoded), QUrl::StrictMode);
        EXPECT_TRUE(login().handleOpenURL(viaScheme));
        return 0;
    }
    // Works on its own copy of the URL. The old values are removed first, so the name occurs once;
    // an empty value leaves the parameter present but blank.
    QUrl withParameter(QUrl url, const QString &name, const QString &value)
    {
        QUrlQuery query(url.query(QUrl::FullyEncoded));
        query.removeAllQueryItems(name);
        query.addQueryItem(name, value);
        url.setQuery(query);
        return url;
    }
    static qsizetype tokenRequests()
    {
        qsizetype count = 0;
        // Each comparison adds 0 or 1. The tests expect absolute totals, so they depend on the
        // server's request list being empty when they start.
        for (const QJsonValue &entry : server->requests())
            count += entry[QStringLiteral("path")].toString() == QLatin1String("/oauth/token");
        return count;
    }
    // Stays true once an outcome has been counted. A test that runs several flows must clear the
    // counter concerned first, or its next wait returns at once.
    bool finished() const { return signedIn > 0 || !failures.isEmpty(); }

    OpenedUrls browser{{QStringLiteral("http"), QStringLiteral("https")}};
    int signedIn = 0;
    QList<KTSocialLogin::Error> failures;
    QList<QMetaObject::Connection> connections;
};
}

TEST(Pkce, ChallengeIsS256OfTheVerifierAndVerifiersDiffer)
{
    // The worked example of RFC 7636, appendix B.
    EXPECT_EQ(KTPkce::challenge(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
              QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
    const QString verifier = KTPkce::randomText();
    // 32 bytes are 256 bits; at 6 bits a character that is 42.67, so 43 characters once the
    // padding is left off.
    EXPECT_EQ(verifier.size(), 43) << "32 bytes in base64url";
    EXPECT_NE(verifier, KTPkce::randomText());
}

TEST_F(SocialLogin, SignsInThroughEitherRedirectWithoutLoggingASecret)
{
    for (const Delivery delivery : {Delivery::Loopback, Delivery::Scheme}) {
        SCOPED_TRACE(delivery == Delivery::Loopback ? "loopback" : "scheme");
        // Both routes run in one test, so the first round's success and session must be cleared
        // before the second.
        signedIn = 0;
        signOutLocally();
        // Installed before the button is pressed, so messages about the authorization address are
        // checked too.
        LogCapture log;
        const QUrl authorize = press();
        EXPECT_TRUE(login().isPending());
        EXPECT_EQ(authorize.adjusted(QUrl::RemoveQuery), server->oauthBase().resolved(QUrl(QStringLiteral("authorize"))));
        EXPECT_EQ(parameter(authorize, QStringLiteral("response_type")), QStringLiteral("code"));
        EXPECT_EQ(parameter(authorize, QStringLiteral("client_id")), DevServer::oauthClientId());
        EXPECT_EQ(parameter(authorize, QStringLiteral("scope")), QStringLiteral("public_profile email user_location"));
        EXPECT_EQ(parameter(authorize, QStringLiteral("code_challenge_method")), QStringLiteral("S256"));
        // A SHA-256 digest is also 32 bytes, which gives 43 unpadded base64url characters.
        EXPECT_EQ(parameter(authorize, QStringLiteral("code_challenge")).size(), 43);
        const QString state = parameter(authorize, QStringLiteral("state"));
        EXPECT_GE(state.size(), 43) << "the state is as hard to guess as the verifier";
        const QUrl redirectUri(parameter(authorize, QStringLiteral("redirect_uri")));
        // The parts are joined without separators, and the port is left out because it is checked
        // on its own: QUrl::port() gives -1 when none is present, so the next check requires an
        // explicit one.
        EXPECT_EQ(redirectUri.scheme() + redirectUri.host() + redirectUri.path(), QStringLiteral("http127.0.0.1/oauth/callback"));
        EXPECT_GT(redirectUri.port(), 0);

        const QUrl redirect = consentTo(authorize);
        const QString code = parameter(redirect, QStringLiteral("code"));
        ASSERT_FALSE(code.isEmpty());
        // The status is checked for the listener alone, since deliver() returns 0 for the scheme.
        if (delivery == Delivery::Loopback)
            EXPECT_EQ(deliver(redirect, delivery), 200);
        else
            deliver(redirect, delivery);
        // The service only issues a token for the verifier whose S256 was the challenge.
        ASSERT_TRUE(waitUntil([this] { return finished(); }));
        ASSERT_EQ(signedIn, 1) << (failures.isEmpty() ? std::string() : failures.first().description.toStdString());
        EXPECT_FALSE(login().isPending());
        const QString token = login().accessToken();
        ASSERT_FALSE(token.isEmpty());

        // A null error means the service accepted the token, which shows it is usable and not
        // merely present.
        EXPECT_EQ(await([&](auto done) { KTServerDataManager::login(token, done); }), nullptr);
        EXPECT_TRUE(KTDataManager::session()->isLoggedIn());

        for (const QString &message : LogCapture::messages()) {
            for (const QString &secret : {code, state, token})
                EXPECT_FALSE(message.contains(secret)) << message.toStdString();
        }
        // Without this, the loop above would also pass if nothing had been captured.
        EXPECT_FALSE(LogCapture::messages().isEmpty()) << "the flow's steps are logged, without their secrets";
    }

    await([](auto done) { KTServerDataManager::logoutAndCall(done); });
    EXPECT_TRUE(login().accessToken().isEmpty()) << "signing out drops the token";
}

TEST_F(SocialLogin, RefusalsBecomeTheKindTheScreenTells)
{
    const QString longText(400, QLatin1Char('x'));
    // Each row tells the provider how to answer and names the error the application must report.
    // In "explained", the newline and tab become one space while the tags stay as literal text; in
    // "explained at length", 400 characters are cut to 300. A code with a lifetime of 0 ms has
    // expired before it can be exchanged.
    const struct {
        const char *name;
        QJsonObject consent;
        bool spendCodeFirst;  // the code reaches the token endpoint before the app's exchange
        KTSocialLogin::ErrorKind kind;
        QString userMessage;
    } cases[] = {
        {"declined", {{QStringLiteral("consent"), QStringLiteral("deny")}}, false, KTSocialLogin::ErrorKind::Cancelled, {}},
        {"explained",
         {{QStringLiteral("consent"), QStringLiteral("error")},
          {QStringLiteral("error_description"), QStringLiteral("Your account is <b>locked</b>.\n\tAsk us why.")}},
         false, KTSocialLogin::ErrorKind::UserMessage, QStringLiteral("Your account is <b>locked</b>. Ask us why.")},
        {"explained at length",
         {{QStringLiteral("consent"), QStringLiteral("error")}, {QStringLiteral("error_description"), longText}}, false,
         KTSocialLogin::ErrorKind::UserMessage, longText.left(300)},
        {"refused without a word", {{QStringLiteral("consent"), QStringLiteral("error")}, {QStringLiteral("error"), QStringLiteral("server_error")}},
         false, KTSocialLogin::ErrorKind::Unexpected, {}},
        {"expired code", {{QStringLiteral("code_lifetime_ms"), 0}}, false, KTSocialLogin::ErrorKind::InvalidSession, {}},
        {"replayed code", {}, true, KTSocialLogin::ErrorKind::InvalidSession, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A failure from the previous row would make finished() true before this row's flow has
        // ended.
        failures.clear();
        ASSERT_EQ(server->control(QStringLiteral("oauth"), c.consent).status, 200);
        const QUrl redirect = consentTo(press());
        if (c.spendCodeFirst) {
            // Presents the code with an unrelated random verifier. That is enough to spend it, so
            // the application's own exchange is then refused although its verifier is the right
            // one. The code is percent-encoded because & or + would change meaning in a form body.
            const QByteArray form = "grant_type=authorization_code&client_id=savorlane-app&code_verifier="
                                    + KTPkce::randomText().toLatin1() + "&code="
                                    + QUrl::toPercentEncoding(parameter(redirect, QStringLiteral("code")))
                                    + "&redirect_uri=x";
            server->send("POST", server->oauthBase().resolved(QUrl(QStringLiteral("token"))), form,
                         {{"Content-Type", "application/x-www-form-urlencoded"}});
        }
        deliver(redirect, Delivery::Loopback);
        ASSERT_TRUE(waitUntil([this] { return finished(); }));
        ASSERT_EQ(failures.size(), 1);
        EXPECT_EQ(signedIn, 0);
        EXPECT_EQ(failures.first().kind, c.kind);
        // Empty for each kind but UserMessage, whereas description is filled in for every row.
        EXPECT_EQ(failures.first().userMessage, c.userMessage);
        EXPECT_FALSE(failures.first().description.isEmpty());
        EXPECT_FALSE(login().isPending()) << "a refusal ends the flow";
        EXPECT_TRUE(login().accessToken().isEmpty());
    }
}

TEST_F(SocialLogin, ForgedLateAndRepeatedRedirectsAreIgnored)
{
    EXPECT_FALSE(login().handleOpenURL(QUrl(QStringLiteral("savorlane://recipe/some-hrid")))) << "not ours";
    // The return value says whether the URL belongs to the sign-in, not whether it was accepted:
    // true here, although nothing is started.
    EXPECT_TRUE(login().handleOpenURL(QUrl(schemeCallback + QStringLiteral("?code=forged&state=forged"))))
        << "a callback with no flow waiting is still ours to drop";

    const QUrl redirect = consentTo(press());
    EXPECT_FALSE(login().logIn()) << "a second press while one is waiting";
    EXPECT_EQ(browser.opened.size(), 1) << "nothing more is opened";

    // Keeps the genuine code and changes only the state, so the state comparison alone has to
    // reject it.
    const QUrl forged = withParameter(redirect, QStringLiteral("state"), QStringLiteral("guessed"));
    EXPECT_EQ(deliver(forged, Delivery::Loopback), 400);
    deliver(forged, Delivery::Scheme);
    deliver(withParameter(redirect, QStringLiteral("state"), QString()), Delivery::Scheme);
    // The exchange is asynchronous, so a wrongly started token request needs time to show up
    // before the counts mean anything.
    settle();
    EXPECT_FALSE(finished());
    EXPECT_EQ(tokenRequests(), 0) << "a forged redirect sends nothing";
    EXPECT_TRUE(login().isPending()) << "and does not end the real flow";

    // The refused request must not have used up the listener, or the genuine redirect could not
    // get its 200 here.
    EXPECT_EQ(deliver(redirect, Delivery::Loopback), 200);
    ASSERT_TRUE(waitUntil([this] { return finished(); }));
    EXPECT_EQ(signedIn, 1);
    // A closed listener gives 0. The scheme route gives 0 as well, so for that one the counts
    // after settle() are what matter.
    for (const Delivery again : {Delivery::Loopback, Delivery::Scheme})
        EXPECT_NE(deliver(redirect, again), 200) << "the listener took its one request";
    settle();
    EXPECT_EQ(signedIn, 1);
    EXPECT_TRUE(failures.isEmpty());
    EXPECT_EQ(tokenRequests(), 1) << "the second redirect sends nothing";
}

TEST_F(SocialLogin, RedirectAfterTenMinutesStartsNothing)
{
    // Sets the application's clock explicitly, so the test can move past the time limit without
    // waiting.
    KTClock::setNow(QDateTime::currentDateTimeUtc());
    const QUrl redirect = consentTo(press());
    KTClock::advance(9 * 60);
    EXPECT_TRUE(login().isPending());
    // 540 s + 61 s = 601 s, just beyond the ten minutes, while the flow was still pending at 540
    // s.
    KTClock::advance(61);
    EXPECT_FALSE(login().isPending());
    // The state is genuine this time, so the late redirect is reported as InvalidSession instead
    // of being silently dropped like a forged one, and still no token is requested.
    deliver(redirect, Delivery::Scheme);
    ASSERT_TRUE(waitUntil([this] { return finished(); }));
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(failures.first().kind, KTSocialLogin::ErrorKind::InvalidSession);
    EXPECT_EQ(tokenRequests(), 0);

    // A flow that was never answered does not block the next press either.
    consentTo(press());
    KTClock::advance(11 * 60);
    EXPECT_TRUE(login().logIn());
    // Three addresses in all: the expired flow, the unanswered one and the press that replaced it.
    EXPECT_EQ(browser.opened.size(), 3);
}

TEST_F(SocialLogin, SignOutEndsAWaitingFlow)
{
    const QUrl redirect = consentTo(press());
    await([](auto done) { KTServerDataManager::logoutAndCall(done); });
    EXPECT_FALSE(login().isPending());
    EXPECT_EQ(deliver(redirect, Delivery::Loopback), 0) << "the listener is gone";
    deliver(redirect, Delivery::Scheme);
    settle();
    // Signing out ends the flow silently: the redirect that follows produces neither a success nor
    // a failure.
    EXPECT_FALSE(finished());
    EXPECT_EQ(tokenRequests(), 0);
}
