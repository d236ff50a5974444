// The registration panel against the development service: local checks before anything is
// sent, each answer of the service mapped to its alert, one request and one completion at a
// time, and the provider's failures told as their kind asks.
#include "RegistrationPanel.h"
#include "app/KTAppDelegate.h"
#include "screens/KTWebViewController.h"

#include "core/KTDataManager.h"
#include "OpenedUrls.h"

#include <QJsonDocument>
#include <QLoggingCategory>
#include <QUrlQuery>

namespace {
// Sits on the panel's lower limit: the five characters of "abcde" are refused in
// ShortFieldsAreRefusedBeforeAnythingIsSent, while these six are sent.
const QString kPassword = QStringLiteral("secret");  // exactly six characters: long enough

QString freshEmail()
{
    static int next = 0;
    return QStringLiteral("cook%1.%2@example.test").arg(QCoreApplication::applicationPid()).arg(++next);
}

// Wraps the fields in the "error" object of a service answer, as compact JSON: a message of "No."
// becomes {"error":{"message":"No."}}. Used as the body of canned answers.
QString errorBody(const QJsonObject &error)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("error"), error}}).toJson(QJsonDocument::Compact));
}

// Starts each test signed out, with no remembered e-mail and the sign-up form fully slid in. Tests
// drive the panel by clicks or by calling its handlers, let awaitAnswer() see the request through,
// and then compare alerts, logged requests, analytics counts and the completions reported by the
// panel.
class Registration : public RegistrationPanel
{
protected:
    void SetUp() override
    {
        RegistrationPanel::SetUp();
        // Signing out keeps the e-mail for the next form: a newcomer has none.
        KTDataManager::session()->user()->email.reset();
        // Must come before the panel is presented, because the panel chooses between sign-up and
        // login from the remembered e-mail as it opens.
        KTDataManager::saveSession();
        ASSERT_TRUE(present(scenes));
        // The panel slides in; y 0 is its resting place, and the tests begin only once it is
        // there.
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel->view().frame().y() == 0; }, 3000));
    }

    SceneWindow scenes;
};

// Lines logged by the screens while it lives.
class ScreenLog
{
public:
    // Takes over the process-wide Qt message handler and keeps the earlier one for the destructor.
    // Instances share one list, so they must not overlap.
    ScreenLog() { previous = qInstallMessageHandler(&ScreenLog::record); }
    ~ScreenLog()
    {
        // The earlier handler goes back first, so nothing can be added after the list is emptied.
        // Without the clearing, the next instance would start with this one's lines.
        qInstallMessageHandler(previous);
        lines().clear();
    }
    // Static because Qt's message handler is a plain function with no object to hand the line to.
    static QStringList &lines()
    {
        static QStringList seen;
        return seen;
    }

private:
    static void record(QtMsgType, const QMessageLogContext &context, const QString &message)
    {
        // The category can be null, so it is tested before the comparison. Lines of other
        // categories are dropped, not passed on to the earlier handler, for as long as the object
        // lives.
        if (context.category && QByteArray(context.category) == "savorlane.screens")
            lines().append(message);
    }
    QtMessageHandler previous = nullptr;
};
}

TEST_F(Registration, OpensForTheRememberedEmailAndSwapsPanelsWithTheProviderLabel)
{
    EXPECT_FALSE(panel->alreadyMember()) << "no e-mail remembered: sign-up";
    EXPECT_EQ(panel->facebookLabel(), QStringLiteral("Signup with Facebook"));
    // At least one, not exactly one: the analytics log may already hold login events from earlier
    // panels.
    EXPECT_GE(analyticsEvents(QStringLiteral("login")), 1);
    // findChild reaches the fields of both forms by object name, whichever form is showing. 2 is
    // the Password value of Qt Quick's TextInput echo modes.
    for (const char *name : {"signUpPassword", "loginPassword"}) {
        const QQuickItem *field = panel->findChild<QQuickItem *>(QString::fromLatin1(name));
        ASSERT_TRUE(field);
        EXPECT_EQ(field->property("echoMode").toInt(), 2) << name << " echoes Password";
        EXPECT_EQ(field->property("inputMethodHints").toInt(),
                  int(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhHiddenText));
    }

    // Each mode button changes three things together: the mode, the form found in the scene and
    // the provider label. The way back is checked as well as the way in.
    ASSERT_TRUE(scenes.click(panel, QStringLiteral("alreadyMemberButton")));
    EXPECT_TRUE(panel->alreadyMember());
    EXPECT_EQ(panel->facebookLabel(), QStringLiteral("Login with Facebook"));
    EXPECT_TRUE(findItem(panel, QStringLiteral("loginView")));
    EXPECT_FALSE(findItem(panel, QStringLiteral("signUpView")));
    EXPECT_EQ(findItem(panel, QStringLiteral("facebookButtonLabel"))->property("text").toString(), QStringLiteral("Login with Facebook"));
    ASSERT_TRUE(scenes.click(panel, QStringLiteral("notAMemberButton")));
    EXPECT_FALSE(panel->alreadyMember());
    EXPECT_EQ(panel->facebookLabel(), QStringLiteral("Signup with Facebook"));

    // After a sign-out the session keeps the e-mail: the next panel opens for a member.
    const QString email = QStringLiteral("remembered@example.test");
    KTDataManager::session()->user()->email = email;
    // Stands in for what a sign-out leaves behind: a session with an e-mail but no signed-in user.
    KTDataManager::saveSession();
    SceneWindow other;
    // From here on, panel is the one presented in the second window, no longer the one from SetUp.
    ASSERT_TRUE(present(other));
    EXPECT_TRUE(panel->alreadyMember());
    EXPECT_EQ(panel->facebookLabel(), QStringLiteral("Signup with Facebook")) << "the label waits for a mode button";
    // Both forms are filled with the remembered address, so switching the mode does not lose it.
    for (const char *name : {"signUpEmail", "loginEmail"})
        EXPECT_EQ(KTTextField::of(panel->findChild<QQuickItem *>(QString::fromLatin1(name)))->text(), email) << name;
}

TEST_F(Registration, ShortFieldsAreRefusedBeforeAnythingIsSent)
{
    struct Case {
        QString email, password, alert;
    };
    const QList<Case> cases{
        {QStringLiteral("a@b.c"), kPassword,
         QStringLiteral("Email Invalid / The 'Email' field is invalid. Please check it and try again.")},
        {QString(), QString(), QStringLiteral("Email Invalid / The 'Email' field is invalid. Please check it and try again.")},
        {QStringLiteral("cook@example.test"), QStringLiteral("abcde"),
         QStringLiteral("Password Invalid / The 'Password' field is invalid. Please check it and try again.")},
    };
    for (const Case &c : cases) {
        // Read anew each round, because the count grows with every press; only the difference of
        // one is meaningful.
        const int attempts = analyticsEvents(QStringLiteral("RegistrationAttempt"));
        type(QStringLiteral("signUpEmail"), c.email);
        type(QStringLiteral("signUpPassword"), c.password);
        ASSERT_TRUE(scenes.click(panel, QStringLiteral("signUpButton")));
        EXPECT_EQ(alertTexts(), strings({c.alert})) << c.email.toStdString();
        EXPECT_EQ(analyticsEvents(QStringLiteral("RegistrationAttempt")), attempts + 1) << "the attempt counts even when refused";
        closeAlerts();
    }
    // Checked after the loop, so it covers the three presses together.
    EXPECT_TRUE(loginRequests().isEmpty());
    EXPECT_TRUE(completions.isEmpty());
}

// Covers the whole good path: overlay up, one request although the button is pressed twice, one
// completion, then the panel gone with its password field emptied.
TEST_F(Registration, SignUpWithASixCharacterPasswordSignsInAndClosesOnce)
{
    const QString email = freshEmail();
    const int registrations = analyticsEvents(QStringLiteral("RegistrationSuccess"));
    type(QStringLiteral("signUpEmail"), email);
    type(QStringLiteral("signUpPassword"), kPassword);
    ASSERT_TRUE(scenes.click(panel, QStringLiteral("signUpButton")));
    // A QPointer, since the overlay is destroyed when the answer is in; the later isNull() check
    // relies on that.
    QPointer<KTActivityOverlay> overlay = KTActivityOverlay::overlayOver(panel);
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->text(), QStringLiteral("Signing Up"));
    EXPECT_EQ(overlay->background(), KTActivityOverlay::Background::Clear);
    ASSERT_TRUE(scenes.click(panel, QStringLiteral("signUpButton"))) << "a second press while the first is answered";
    awaitAnswer();

    // The second press came while the first was unanswered, so a second PUT here would mean that
    // the pending request did not block it.
    EXPECT_EQ(strings(loginRequests()), strings({QStringLiteral("PUT /api/register/user")}));
    EXPECT_EQ(completions, QList<bool>{true});
    EXPECT_TRUE(KTDataManager::isLoggedIn());
    EXPECT_EQ(KTDataManager::session()->user()->email, email);
    EXPECT_FALSE(KTDataManager::session()->user()->password) << "the password is not kept";
    EXPECT_EQ(analyticsEvents(QStringLiteral("RegistrationSuccess")), registrations + 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return overlay.isNull() && !panel->isVisible(); }, 3000)) << "the panel slides away";
    EXPECT_TRUE(KTTextField::of(panel->findChild<QQuickItem *>(QStringLiteral("signUpPassword")))->text().isEmpty());
}

// Each round sends a sign-up that passes the local checks and fails at the service. The first two
// cases get the service's own answer; the others are given a canned one. The panel must be ready
// for the next round after every failure.
TEST_F(Registration, EachRefusalOfTheServiceShowsItsMessageAndKeepsThePanel)
{
    const QString taken = freshEmail();
    // Registered through the service directly, not through the panel, so the address is taken
    // while the app itself stays signed out.
    ASSERT_EQ(server->api("PUT", QStringLiteral("register/user"),
                          QJsonDocument(QJsonObject{{QStringLiteral("email"), taken}, {QStringLiteral("password"), kPassword}}).toJson())
                  .status,
              200);
    struct Case {
        const char *what;
        QString email;
        std::function<void()> arrange;
        QString message;
    };
    // Returns a function that arms the canned answer later, when its round begins. Status and body
    // are captured by value because they must outlive this call.
    const auto answer = [](int status, const QString &body) { return [=] { failNextApiCall(QStringLiteral("register/user"), status, body); }; };
    // The message depends on what the service said: a bad address, a taken one and a refused
    // password each have their own text. The rest share the general one, including a 200 that
    // describes a user but brings no session, which must not count as signed in.
    const QList<Case> cases{
        {"an address the service refuses", QStringLiteral("abcdef"), nullptr,
         QStringLiteral("This e-mail address is not valid. Please check it and try again.")},
        {"a taken address (409)", taken, nullptr,
         QStringLiteral("An account with this e-mail address already exists. Log in instead, or use another address.")},
        {"a refused password", freshEmail(),
         answer(400, errorBody({{QStringLiteral("__type__"), QStringLiteral("ValidationError")},
                                {QStringLiteral("message"), QStringLiteral("Too weak.")},
                                {QStringLiteral("property"), QStringLiteral("password")}})),
         QStringLiteral("This password is not accepted. Please choose one of at least 6 characters.")},
        {"an unavailable service", freshEmail(), [] { failNextApiCall(QStringLiteral("register/user"), 503); },
         QStringLiteral("Your account could not be created. Please try again later.")},
        {"an error without type or property", freshEmail(),
         answer(400, errorBody({{QStringLiteral("message"), QStringLiteral("No.")}})),
         QStringLiteral("Your account could not be created. Please try again later.")},
        {"an account without a session", freshEmail(),
         answer(200, QStringLiteral(R"({"__type__": "User", "uuid": "u-1", "email": "x@example.test"})")),
         QStringLiteral("Your account could not be created. Please try again later.")},
    };
    for (const Case &c : cases) {
        const int failures = analyticsEvents(QStringLiteral("RegistrationFail"));
        // Empty for the cases where the service itself refuses; calling an empty std::function
        // would throw.
        if (c.arrange)
            c.arrange();
        type(QStringLiteral("signUpEmail"), c.email);
        type(QStringLiteral("signUpPassword"), kPassword);
        // Calls the press handler directly; the click on the button itself is covered by the
        // sign-up test.
        panel->_onSignUpPress();
        awaitAnswer();
        EXPECT_EQ(alertTexts(), strings({QStringLiteral("Sign-up failed / ") + c.message})) << c.what;
        EXPECT_EQ(analyticsEvents(QStringLiteral("RegistrationFail")), failures + 1) << c.what;
        EXPECT_FALSE(KTDataManager::isLoggedIn()) << c.what;
        EXPECT_FALSE(KTDataManager::session()->user()->password) << c.what << ": the password is not kept";
        // Unlike after a success, the field keeps its text, so the user can correct one entry and
        // try again. Only the copy in the session's user is dropped.
        EXPECT_EQ(KTTextField::of(panel->findChild<QQuickItem *>(QStringLiteral("signUpPassword")))->text(), kPassword)
            << c.what << ": the fields stay as typed";
        EXPECT_EQ(KTActivityOverlay::overlayOver(panel), nullptr) << c.what;
        closeAlerts();
    }
    // After all the refusals the panel is still open and has reported nothing to its caller.
    EXPECT_TRUE(panel->isShowing());
    EXPECT_TRUE(completions.isEmpty());
}

// A wrong password and a successful answer without a session must look the same to the user: one
// alert, no sign-in, no completion.
TEST_F(Registration, SignInFailuresShowTheAuthenticationAlertAndNeverClose)
{
    const QString email = freshEmail();
    ASSERT_EQ(server->api("PUT", QStringLiteral("register/user"),
                          QJsonDocument(QJsonObject{{QStringLiteral("email"), email}, {QStringLiteral("password"), kPassword}}).toJson())
                  .status,
              200);
    struct Case {
        const char *what;
        QString password;
        // With no value the service answers for itself; with one, that text is returned with
        // status 200 in place of the real answer.
        std::optional<QString> answer;
    };
    const QList<Case> cases{
        {"a wrong password", QStringLiteral("wrong-one"), std::nullopt},
        {"an answer without a session", kPassword,
         QStringLiteral(R"({"user": {"__type__": "User", "uuid": "u-2", "email": "x@example.test"}})")},
    };
    // Pressed once for both rounds, since a failed login leaves the login form in place.
    ASSERT_TRUE(scenes.click(panel, QStringLiteral("alreadyMemberButton")));
    for (const Case &c : cases) {
        if (c.answer)
            failNextApiCall(QStringLiteral("login"), 200, *c.answer);
        type(QStringLiteral("loginEmail"), email);
        type(QStringLiteral("loginPassword"), c.password);
        panel->_onLoginPress();
        // The overlay must be up as soon as the press returns, before any answer can have been
        // handled.
        ASSERT_TRUE(KTActivityOverlay::overlayOver(panel));
        EXPECT_EQ(KTActivityOverlay::overlayOver(panel)->text(), QStringLiteral("Authenticating"));
        awaitAnswer();
        EXPECT_EQ(alertTexts(), strings({QStringLiteral("Login failed / The e-mail address or the password is wrong. "
                                                        "Please check them and try again.")}))
            << c.what;
        EXPECT_FALSE(KTDataManager::isLoggedIn()) << c.what;
        EXPECT_FALSE(KTDataManager::session()->user()->password) << c.what;
        closeAlerts();
    }
    EXPECT_TRUE(panel->isShowing());
    EXPECT_TRUE(completions.isEmpty());
}

// The account is made beforehand, so the login can succeed. Return in the e-mail field only moves
// the focus; Return in the password field sends the login.
TEST_F(Registration, ReturnChainsTheFieldsAndADoubleReturnSignsInOnce)
{
    const QString email = freshEmail();
    ASSERT_EQ(server->api("PUT", QStringLiteral("register/user"),
                          QJsonDocument(QJsonObject{{QStringLiteral("email"), email}, {QStringLiteral("password"), kPassword}}).toJson())
                  .status,
              200);
    // Clears the requests recorded so far. Otherwise the PUT that made the account would be listed
    // next to the one expected login.
    server->control(QStringLiteral("reset"));
    const int registrations = analyticsEvents(QStringLiteral("RegistrationSuccess"));
    ASSERT_TRUE(scenes.click(panel, QStringLiteral("alreadyMemberButton")));
    auto *emailField = panel->findChild<QQuickItem *>(QStringLiteral("loginEmail"));
    auto *passwordField = panel->findChild<QQuickItem *>(QStringLiteral("loginPassword"));
    type(QStringLiteral("loginEmail"), email);
    type(QStringLiteral("loginPassword"), kPassword);
    emailField->forceActiveFocus();
    QTest::keyClick(scenes.window(), Qt::Key_Return);
    EXPECT_TRUE(passwordField->hasActiveFocus()) << "Return moves on to the password";
    // Two calls in a row with no event loop between them: the first starts the login, and the
    // second arrives while it is pending and must send nothing. Both return false.
    EXPECT_FALSE(panel->textFieldShouldReturn(passwordField)) << "the field never takes the Return";
    EXPECT_FALSE(panel->textFieldShouldReturn(passwordField));
    awaitAnswer();

    EXPECT_EQ(strings(loginRequests()), strings({QStringLiteral("POST /api/login")}));
    EXPECT_EQ(completions, QList<bool>{true});
    EXPECT_TRUE(KTDataManager::isLoggedIn());
    EXPECT_EQ(analyticsEvents(QStringLiteral("RegistrationSuccess")), registrations) << "signing in is not a registration";
}

// Two ways for the panel to end without a form being sent: the user closes it, reported as false,
// or it is presented with a user already signed in, reported as true.
TEST_F(Registration, ClosingReportsNoOnceAndASignedInUserIsReportedAtOnce)
{
    ASSERT_TRUE(scenes.click(panel, QStringLiteral("closeButton")));
    // A second close while the first is still sliding the panel away; the list of completions must
    // hold a single false.
    panel->_onClosePress();
    EXPECT_EQ(completions, QList<bool>{false});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel->isVisible(); }, 3000));

    // Empties the list so that what the next panel reports stands alone.
    completions.clear();
    // Signs in without the panel, using the provider token that the development service accepts. A
    // null result means no error.
    ASSERT_EQ(await([](auto done) { KTServerDataManager::login(QStringLiteral("fb-test-cook"), done); }), nullptr);
    SceneWindow other;
    ASSERT_TRUE(present(other));
    // Nothing is pressed in this window: the panel reports by itself that the user is signed in.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !completions.isEmpty(); }, 3000));
    EXPECT_EQ(completions, QList<bool>{true});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel->isVisible(); }, 3000)) << "it slides away again";
}

// The pages are pushed on the navigation stack over the panel, so leaving one must bring the user
// back to an open panel with nothing reported.
TEST_F(Registration, ThePrivacyAndTermsLinksOpenTheirPagesOverTheStack)
{
    const struct {
        const char *button;
        const char *title;
    } links[] = {{"privacyButton", "Privacy Policy"}, {"termsButton", "Terms and Conditions"}};
    for (const auto &link : links) {
        SCOPED_TRACE(link.button);
        ASSERT_TRUE(scenes.click(panel, QString::fromLatin1(link.button)));
        auto *page = qobject_cast<KTWebViewController *>(scenes.navigation()->topViewController());
        ASSERT_TRUE(page);
        EXPECT_EQ(findItem(page, QStringLiteral("titleLabel"))->property("text").toString(), QString::fromLatin1(link.title));
        // Popped without animation, so the panel's button is on top again when the next round
        // clicks it.
        scenes.navigation()->popViewController(false);
    }
    EXPECT_TRUE(completions.isEmpty()) << "the panel stays open beneath the pages";
}

// Calls the method that receives the provider's token directly, without the browser flow. A
// rejected token must leave the panel able to take a good one afterwards, which the second half
// relies on.
TEST_F(Registration, TheProviderTokenSignsInOnceOrFailsAsASignupError)
{
    const int failures = analyticsEvents(QStringLiteral("RegistrationFBFail"));
    const int successes = analyticsEvents(QStringLiteral("RegistrationFBSuccess"));
    panel->socialUserInfoFetched(QStringLiteral("not-a-token"));
    awaitAnswer();
    EXPECT_EQ(alertTexts(), strings({QStringLiteral("Signup Error / The was an error while creating your account please try again.")}));
    EXPECT_EQ(analyticsEvents(QStringLiteral("RegistrationFBFail")), failures + 1);
    EXPECT_TRUE(completions.isEmpty());
    closeAlerts();

    // Drops the request made with the rejected token, so the list below can hold only the ones
    // sent from here on.
    server->control(QStringLiteral("reset"));
    // The same token is reported twice before any answer can arrive. Only the first may start a
    // login.
    panel->socialUserInfoFetched(QStringLiteral("fb-test-cook"));
    panel->socialUserInfoFetched(QStringLiteral("fb-test-cook"));
    awaitAnswer();
    EXPECT_EQ(strings(loginRequests()), strings({QStringLiteral("POST /api/login")})) << "a report while one is pending sends nothing";
    EXPECT_EQ(completions, QList<bool>{true});
    EXPECT_EQ(analyticsEvents(QStringLiteral("RegistrationFBSuccess")), successes + 1);
    EXPECT_TRUE(alertTexts().empty());
}

// No service is involved: each error is handed straight to the panel, and both its alert and its
// log line are compared. An empty list means that nothing may appear there, so silence is checked
// too.
TEST_F(Registration, ProviderFailuresAreToldAsTheirKindAsks)
{
    using Kind = KTSocialLogin::ErrorKind;
    struct Case {
        const char *what;
        KTSocialLogin::Error error;
        QStringList alerts;
        QStringList logged;
    };
    // Markup in the provider's text must reach the alert unchanged, neither stripped nor escaped.
    const QString markup = QStringLiteral("<b>Denied</b> <a href=\"https://evil.test\">here</a>");
    // The emoji takes two UTF-16 units, numbers 300 and 301 after the 299 x's. A plain cut at 300
    // would keep half of it, so the expected text ends one unit earlier, at 299.
    const QString longMessage = QString(299, QLatin1Char('x')) + QStringLiteral("\U0001F600") + QStringLiteral("tail");
    // Only a UserMessage shows the provider's words, and an empty one shows no alert. Cancelling
    // is logged but not shown. For an unexpected error the detail goes to the log, while the user
    // sees a general text.
    const QList<Case> cases{
        {"the provider's own words, as they came", {Kind::UserMessage, markup, {}},
         {QStringLiteral("Facebook error / ") + markup}, {}},
        {"a message cut at 300 characters, never inside a character", {Kind::UserMessage, longMessage, {}},
         {QStringLiteral("Facebook error / ") + QString(299, QLatin1Char('x'))}, {}},
        {"no message", {Kind::UserMessage, QString(), {}}, {}, {}},
        {"a refused code", {Kind::InvalidSession, {}, {}},
         {QStringLiteral("Session Error / Your current session is no longer valid. Please log in again.")}, {}},
        {"a cancelled sign-in", {Kind::Cancelled, {}, {}}, {}, {QStringLiteral("user cancelled login")}},
        {"anything else", {Kind::Unexpected, {}, QStringLiteral("token endpoint unreachable")},
         {QStringLiteral("Something went wrong / Please try again later.")},
         {QStringLiteral("Unexpected error:token endpoint unreachable")}},
    };
    for (const Case &c : cases) {
        // A new log each round; its destructor empties the shared list, so one case's line is not
        // counted for the next.
        ScreenLog log;
        panel->handleSocialError(c.error);
        EXPECT_EQ(alertTexts(), strings(c.alerts)) << c.what;
        EXPECT_EQ(strings(ScreenLog::lines()), strings(c.logged)) << c.what;
        closeAlerts();
    }
    EXPECT_TRUE(loginRequests().isEmpty());
    EXPECT_TRUE(completions.isEmpty());
}

// Complements the check of the alert's text: here the item that draws it is examined, because the
// same string could still be rendered as rich text.
TEST_F(Registration, TheProviderMessageShowsAsPlainText)
{
    panel->handleSocialError({KTSocialLogin::ErrorKind::UserMessage, QStringLiteral("<b>Denied</b>"), {}});
    QQuickItem *message = nullptr;
    // The alert's item may appear only after some event-loop turns. The assignment inside the
    // condition keeps the item that ended the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (message = findItem(scenes.window()->contentItem(), QStringLiteral("alertMessage"))); }, 2000));
    EXPECT_EQ(message->property("textFormat").toInt(), int(Qt::PlainText));
    EXPECT_EQ(message->property("text").toString(), QStringLiteral("<b>Denied</b>"));
}

// Moves the pointer down by 160 pixels, from y 60 to y 220, and expects the field to lose focus
// while the panel stays open.
TEST_F(Registration, ASwipeDownEndsEditing)
{
    auto *field = panel->findChild<QQuickItem *>(QStringLiteral("signUpEmail"));
    field->forceActiveFocus();
    ASSERT_TRUE(field->hasActiveFocus());
    const QPoint start(160, 60);
    QTest::mousePress(scenes.window(), Qt::LeftButton, {}, start);
    // Sixteen moves of 10 pixels, 10 ms apart, so the movement grows like a finger's drag instead
    // of arriving as one jump.
    for (int y = 70; y <= 220; y += 10)
        QTest::mouseMove(scenes.window(), QPoint(start.x(), y), 10);
    QTest::mouseRelease(scenes.window(), Qt::LeftButton, {}, QPoint(start.x(), 220));
    EXPECT_FALSE(field->hasActiveFocus());
    EXPECT_TRUE(completions.isEmpty());
}

// The provider's button through the development service's identity provider: the test plays
// the browser, fetching the authorization page and bringing its redirect back to the app.
TEST_F(Registration, TheProviderButtonSignsInThroughTheBrowserOnce)
{
    // The social login object is shared by the whole process, so a flow left over from another
    // test has to be cleared before the button is pressed.
    KTSocialLogin::shared().reset();
    // Catches the http and https addresses the app would open, so no real browser starts and the
    // test can fetch them itself.
    OpenedUrls browser{{QStringLiteral("http"), QStringLiteral("https")}};
    const int successes = analyticsEvents(QStringLiteral("RegistrationFBSuccess"));
    ASSERT_TRUE(scenes.click(panel, QStringLiteral("facebookButton")));
    ASSERT_EQ(browser.opened.size(), 1);
    const QUrl authorize = browser.opened.first();
    // Taken fully encoded, so that a separator escaped inside a value is not mistaken for one
    // between two values. The scope is decoded when it is read, because it contains spaces.
    const QUrlQuery query(authorize.query(QUrl::FullyEncoded));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("response_type")), QStringLiteral("code"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("code_challenge_method")), QStringLiteral("S256"));
    EXPECT_FALSE(query.queryItemValue(QStringLiteral("state")).isEmpty());
    EXPECT_EQ(query.queryItemValue(QStringLiteral("scope"), QUrl::FullyDecoded), QStringLiteral("public_profile email user_location"));
    ASSERT_TRUE(scenes.click(panel, QStringLiteral("facebookButton")));
    EXPECT_EQ(browser.opened.size(), 1) << "a press while the flow runs opens nothing";

    // The redirect is not followed: the 302 itself is wanted, because its Location header holds
    // the address that brings the code back to the app.
    const DevServer::Reply consent = server->send("GET", authorize);
    ASSERT_EQ(consent.status, 302) << consent.body.toStdString();
    const QUrl redirect(QString::fromUtf8(consent.header("Location")));
    // This request plays the browser's return to the app. The flow goes on from here by itself:
    // the code is exchanged, the token goes to the service and the panel completes.
    EXPECT_EQ(server->send("GET", redirect).status, 200);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !completions.isEmpty(); }, 15000));
    awaitAnswer();

    EXPECT_EQ(completions, QList<bool>{true});
    EXPECT_TRUE(KTDataManager::isLoggedIn());
    EXPECT_EQ(analyticsEvents(QStringLiteral("RegistrationFBSuccess")), successes + 1);
    EXPECT_EQ(strings(loginRequests()), strings({QStringLiteral("POST /api/login")}));
    EXPECT_TRUE(KTSocialLogin::shared().accessToken().isEmpty()) << "the token is not kept once the service has it";
    // Both values are looked for in the raw bytes of the whole analytics file: the code comes from
    // the redirect, the state from the authorization address.
    QFile analytics(KTAnalytics::logPath());
    ASSERT_TRUE(analytics.open(QIODevice::ReadOnly));
    const QByteArray recorded = analytics.readAll();
    for (const QString &secret : {QUrlQuery(redirect).queryItemValue(QStringLiteral("code")), query.queryItemValue(QStringLiteral("state"))})
        EXPECT_FALSE(recorded.contains(secret.toUtf8())) << "the flow's secrets stay out of the analytics";
    EXPECT_TRUE(alertTexts().empty());
}

// Runs the same browser flow with consent denied. The app must take the answer as a cancelled
// sign-in: one log line, no alert, no request to the service and no completion.
TEST_F(Registration, DecliningAtTheProviderShowsNothing)
{
    KTSocialLogin::shared().reset();
    OpenedUrls browser{{QStringLiteral("http"), QStringLiteral("https")}};
    ASSERT_EQ(server->control(QStringLiteral("oauth"), {{QStringLiteral("consent"), QStringLiteral("deny")}}).status, 200);
    // Created before the press, so that it is already recording when the cancellation is reported.
    ScreenLog log;
    panel->_onFacebookPress();
    ASSERT_EQ(browser.opened.size(), 1);
    const DevServer::Reply consent = server->send("GET", browser.opened.first());
    ASSERT_EQ(consent.status, 302);
    server->send("GET", QUrl(QString::fromUtf8(consent.header("Location"))));
    // No completion comes after a refusal, so the end of the flow is seen from the shared login
    // object no longer being pending.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !KTSocialLogin::shared().isPending(); }, 15000));
    EXPECT_EQ(strings(ScreenLog::lines()), strings({QStringLiteral("user cancelled login")}));
    EXPECT_TRUE(alertTexts().empty());
    EXPECT_TRUE(completions.isEmpty());
    EXPECT_TRUE(loginRequests().isEmpty());
}

// The delegate's login and logout on the real root stack, which finds the screen by its scene's
// name: signed out, the registration screen alone; logout comes back to it.
TEST_F(RegistrationPanel, LoginPushesTheRegistrationScreenAndLogoutPopsBackToIt)
{
    SceneWindow scenes;
    KTMainNavController *stack = scenes.navigation();
    KTAppDelegate delegate(*stack);
    const auto depth = stack->viewControllers().size();
    KTAppDelegate::login(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<KTRegistrationViewController *>(stack->topViewController()); }, 3000));
    // Holds the screen itself without owning it, so the last check can tell that logout returned
    // to this very object and not to a new one of the same class.
    QPointer<KTBaseViewController> registration = stack->topViewController();
    EXPECT_EQ(stack->viewControllers().size(), depth + 1);

    // Puts another screen on top, so that logout has something to pop.
    ASSERT_TRUE(stack->pushScreen(QStringLiteral("KTWebViewController"), false));
    KTAppDelegate::logout(false);
    EXPECT_EQ(stack->topViewController(), registration.data());
}
