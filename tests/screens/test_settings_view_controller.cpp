// The settings popover: its button reads LOGIN or LOGOUT by the session, and logs out through
// the development service under an overlay.
#include "RemoteScreenTest.h"

#include "presentation/KTActivityOverlay.h"
#include "presentation/KTMainNavController.h"
#include "presentation/KTPopoverController.h"
#include "screens/KTLoginModal.h"
#include "screens/KTRegistrationViewController.h"
#include "screens/KTSettingsViewController.h"
#include "app/KTAppDelegate.h"

#include <QPointer>
#include <QTest>

namespace {
// Gives each test a scene window, a popover opened through open() and a recording presenter in
// place of the real login panel. A typical test signs in with logIn(), opens the popover, presses
// the button, runs the main queue until the service has answered, and then checks session, overlay
// and popover.
class SettingsPopover : public RemoteScreenTest
{
protected:
    void SetUp() override
    {
        RemoteScreenTest::SetUp();
        KTAppDelegate::setLoginModalPresenter([this](KTAppDelegate::LoginCompletion done) {
            // Only the presence of a completion is noted; the completion is not called, so no
            // login follows from a request.
            loginModals.append(bool(done));
        });
    }
    // The presenter is static and captures this fixture, so it must be removed before the fixture
    // is destroyed.
    void TearDown() override { KTAppDelegate::setLoginModalPresenter(nullptr); }

    // Returns void because the ASSERT macros require it in a helper.
    static void logIn()
    {
        std::shared_ptr<KTApiError> failure;
        KTServerDataManager::login(QStringLiteral("fb-test-token-1"), [&](const auto &error) { failure = error; });
        // The callback writes to a local variable by reference, so the queue has to be drained
        // before this function returns. A null failure then means success.
        ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle(std::chrono::seconds(30)));
        ASSERT_EQ(failure, nullptr);
        ASSERT_TRUE(KTDataManager::isLoggedIn());
    }

    // Gives null when the popover does not open within two seconds or holds another kind of
    // screen. The popover itself stays in the fixture, where the test can dismiss it.
    KTSettingsViewController *open()
    {
        popover = KTPopoverController::present(QStringLiteral("KTSettingsViewController"),
                                               scenes.navigation()->topViewController(), QSizeF(280, 56));
        if (!popover || !QTest::qWaitFor([&] { return popover->isOpen(); }, 2000))
            return nullptr;
        return qobject_cast<KTSettingsViewController *>(popover->content());
    }

    SceneWindow scenes;
    // Turns null when the controller is destroyed, which is how the tests see that the popover has
    // really gone and not merely closed.
    QPointer<KTPopoverController> popover;
    QList<bool> loginModals;  // whether each request for the login panel came with a completion
};
}

TEST_F(SettingsPopover, TheButtonReadsLogOutOnlyWhileLoggedIn)
{
    auto *loggedOut = open();
    ASSERT_TRUE(loggedOut);
    EXPECT_EQ(loggedOut->loginButtonTitle(), QStringLiteral("Log In"));
    popover->dismiss(false);

    logIn();
    auto *loggedIn = open();
    ASSERT_TRUE(loggedIn);
    EXPECT_EQ(loggedIn->loginButtonTitle(), QStringLiteral("Log Out"));
    // The label is read as well as the property, since a right title is of no use if the label
    // does not follow it.
    EXPECT_EQ(findItem(loggedIn, QStringLiteral("loginButtonLabel"))->property("text").toString(), QStringLiteral("Log Out"));
}

TEST_F(SettingsPopover, LogoutUnderAnOverlayThenTheButtonReadsLogIn)
{
    logIn();
    QPointer<KTSettingsViewController> settings = open();
    ASSERT_TRUE(settings);
    QStringList titles;
    // Connected after opening, so the title the popover started with is not recorded.
    QObject::connect(settings, &KTSettingsViewController::loginButtonTitleChanged, [&] { titles.append(settings->loginButtonTitle()); });

    ASSERT_TRUE(scenes.click(nullptr, QStringLiteral("loginButton")));
    // Looked up before the main queue runs; once the answer has been handled the overlay is on its
    // way out.
    QPointer<KTActivityOverlay> overlay = KTActivityOverlay::overlayOver(settings);
    ASSERT_TRUE(overlay) << "the overlay shows while the service answers";
    EXPECT_EQ(overlay->text(), QStringLiteral("Authenticating"));
    EXPECT_EQ(overlay->background(), KTActivityOverlay::Background::Clear);

    ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle(std::chrono::seconds(30)));
    EXPECT_FALSE(KTDataManager::isLoggedIn());
    // The recorded titles are checked, not the screen, which may be gone by now. A single entry
    // also proves that the change was signalled once.
    EXPECT_EQ(titles, QStringList{QStringLiteral("Log In")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return popover.isNull() && overlay.isNull(); }, 3000))
        << "the popover closes and the overlay goes";
    // Logging out must not lead straight to a request for the login panel.
    EXPECT_TRUE(loginModals.isEmpty());
}

// A session the service no longer knows (401) is over here too; any other failure keeps the
// user signed in, with the popover open and its title as it was.
TEST_F(SettingsPopover, AFailedLogoutKeepsTheSessionUnlessTheServiceForgotIt)
{
    const struct {
        const char *name;
        int status;
        bool signedOut;
    } cases[] = {
        {"session unknown to the service", 401, true},
        {"service unavailable", 503, false},
        {"server error", 500, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        logIn();
        // Armed after logIn() and tied to the logout call by name, so the sign-in itself goes
        // through.
        failNextApiCall(QStringLiteral("logout"), c.status);
        QPointer<KTSettingsViewController> settings = open();
        ASSERT_TRUE(settings);
        settings->_onLoginPress();
        QPointer<KTActivityOverlay> overlay = KTActivityOverlay::overlayOver(settings);
        ASSERT_TRUE(overlay);

        ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle(std::chrono::seconds(30)));
        EXPECT_TRUE(QTest::qWaitFor([&] { return overlay.isNull(); }, 3000)) << "the overlay goes either way";
        EXPECT_EQ(KTDataManager::isLoggedIn(), !c.signedOut);
        if (c.signedOut) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return popover.isNull(); }, 3000)) << "the popover closes";
            // The address begins with the token that logIn() sends, so the two literals must be
            // changed together.
            EXPECT_EQ(KTDataManager::session()->user()->email, QStringLiteral("fb-test-token-1@facebook.test"))
                << "the e-mail stays for the next sign-in";
            // The popover has closed in this case, so the checks below apply only to the failures
            // that keep it open.
            continue;
        }
        ASSERT_TRUE(popover);
        EXPECT_TRUE(popover->isOpen());
        EXPECT_EQ(settings->loginButtonTitle(), QStringLiteral("Log Out"));
        popover->dismiss(false);
        // The next pass stores a new popover in the same pointer, so this one must be gone first.
        ASSERT_TRUE(QTest::qWaitFor([&] { return popover.isNull(); }, 3000));
    }
}

TEST_F(SettingsPopover, LoggedOutThePressClosesThePopoverAndOffersTheLoginPanel)
{
    auto *settings = open();
    ASSERT_TRUE(settings);
    ASSERT_TRUE(scenes.click(nullptr, QStringLiteral("loginButton")));
    EXPECT_EQ(KTActivityOverlay::overlayOver(settings), nullptr) << "nothing is sent, so nothing waits";
    EXPECT_EQ(loginModals, QList<bool>{false}) << "the login panel is asked for once, without a completion";
    EXPECT_TRUE(QTest::qWaitFor([&] { return popover.isNull(); }, 3000));
    // This test never signs in, so an empty list means that neither the popover nor the press sent
    // anything.
    EXPECT_TRUE(server->requests().isEmpty());
}

// The app's own presenter: the registration panel slides over the screen beneath the closed
// popover, and leaves once it has reported.
TEST_F(SettingsPopover, LoggedOutTheAppsPresenterShowsTheRegistrationPanel)
{
    QList<bool> reported;
    // Replaces the recording presenter from SetUp for this test; TearDown clears this one in the
    // same way.
    KTAppDelegate::setLoginModalPresenter([&](KTAppDelegate::LoginCompletion done) {
        // The completion is captured by value because the panel reports after the presenter has
        // returned; the list can be a reference, as it lives until the test ends.
        KTLoginModal::show(*scenes.navigation(), [&reported, done](bool success) {
            reported.append(success);
            // This press passes no completion, as the test above shows, so it has to be checked
            // before the call.
            if (done)
                done(success);
        });
    });
    ASSERT_TRUE(open());
    ASSERT_TRUE(scenes.click(nullptr, QStringLiteral("loginButton")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return popover.isNull(); }, 3000));
    // findChild searches below the top screen, so this also shows that the panel belongs to the
    // screen the popover covered.
    QPointer<KTRegistrationViewController> panel = scenes.navigation()->topViewController()->findChild<KTRegistrationViewController *>();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->isShowing(); }, 3000));

    panel->_onClosePress();
    // Checked without waiting: closing reports false at once, while the panel itself leaves later.
    EXPECT_EQ(reported, QList<bool>{false});
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel.isNull(); }, 3000)) << "a panel per presentation does not pile up";
}
