/*
 * Signs the user in with an e-mail and password or with a provider's token, and carries each
 * request from its overlay to its outcome. The entry points refuse to start while the panel is
 * closed or busy, then hand send() a path and a callable that makes the server call. The answer
 * comes back to finish(), which closes the panel or passes the path to showFailure(). Sign-up uses
 * the same send() and finish(), so a change here affects all three paths.
 */
#include "KTRegistrationViewController.h"

#include "presentation/KTAlertView.h"
#include "core/KTDataManager.h"
#include "account/KTSession.h"
#include "server/KTServerDataManager.h"
#include "platform/KTAnalytics.h"
#include "platform/KTLocalized.h"

QString KTRegistrationViewController::okTitle()
{
    return KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "OK"));
}

void KTRegistrationViewController::_onLoginPress()
{
    // A second Return while the first answer is on its way would sign in, and close, twice.
    if (closed || isBusy())
        return;
    const QString email = fieldText(loginEmailField);
    const QString password = fieldText(loginPasswordField);
    // The lambda may capture the local strings by reference because send() calls it before
    // returning and does not store it.
    send(Path::SignIn, KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "AUTHENTICATING")),
         [&](KTServerDataManager::Completion done) { KTServerDataManager::login(email, password, std::move(done)); });
}

void KTRegistrationViewController::socialUserInfoFetched(const QString &token)
{
    if (closed || isBusy())
        return;
    send(Path::Social, KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "AUTHENTICATING")),
         [&](KTServerDataManager::Completion done) { KTServerDataManager::login(token, std::move(done)); });
}

void KTRegistrationViewController::send(Path path, const QString &overlayText,
                                        const std::function<void(KTServerDataManager::Completion)> &request)
{
    showOverlay(overlayText);
    // Set before the request goes out, so that even an answer delivered during the call finds the
    // flag set and finish() has the last word on it.
    pendingLogin = true;
    // The answer can outlive the panel; the QPointer is then null and the answer is dropped.
    request([self = QPointer(this), path](const std::shared_ptr<KTApiError> &error) {
        if (self)
            self->finish(path, error);
    });
}

void KTRegistrationViewController::finish(Path path, const std::shared_ptr<KTApiError> &error)
{
    pendingLogin = false;
    removeOverlay();
    // The password has done its job, or failed; it is not kept for the next attempt.
    auto user = KTDataManager::session()->user();
    // This comes before the closed check, so a panel closed during the request still clears the
    // password from the saved session.
    if (user->password) {
        user->password.reset();
        KTDataManager::saveSession();
    }
    if (closed)
        return;
    // An answer without a session identifier leaves the user signed out, whatever its status.
    if (error || !KTDataManager::isLoggedIn())
        return showFailure(path, error);
    if (path == Path::SignUp)
        KTAnalytics::shared().tagEvent(QStringLiteral("RegistrationSuccess"));
    else if (path == Path::Social)
        KTAnalytics::shared().tagEvent(QStringLiteral("RegistrationFBSuccess"));
    _close(true);
}

void KTRegistrationViewController::showFailure(Path path, const std::shared_ptr<KTApiError> &error)
{
    // Only sign-up looks into the error for its text; the other paths show fixed messages, and a
    // failed sign-in tags no event.
    switch (path) {
    case Path::SignUp:
        KTAnalytics::shared().tagEvent(QStringLiteral("RegistrationFail"));
        KTAlertView::show(this, KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "REG_ERROR_TITLE")),
                          signUpFailureMessage(error), okTitle());
        return;
    case Path::SignIn:
        KTAlertView::show(this, KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "AUTH_ERROR_TITLE")),
                          KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "AUTH_ERROR_MESSAGE")), okTitle());
        return;
    case Path::Social:
        KTAnalytics::shared().tagEvent(QStringLiteral("RegistrationFBFail"));
        KTAlertView::show(this, KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "Signup Error")),
                          KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "The was an error while creating your account please try again.")),
                          okTitle());
        return;
    }
}
