/*
 * Runs a panel with two forms, sign-up and login, and reports once whether it ended in success. On
 * loading, the session's email fills both forms and decides which one is shown; the mode buttons
 * switch later through setMode(). The return key walks from email to password and then submits.
 * Every way of closing here goes through _close(), which clears up, slides the panel away and
 * calls the completion.
 */
#include "KTRegistrationViewController.h"

#include "app/KTAppDelegate.h"
#include "presentation/KTMainNavController.h"

#include "presentation/KTActivityOverlay.h"
#include "presentation/KTTextField.h"
#include "core/KTDataManager.h"
#include "account/KTSession.h"
#include "platform/KTAnalytics.h"
#include "platform/KTDispatch.h"
#include "platform/KTLocalized.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QQuickWindow>

namespace {
// Shared by viewDidLoad() and _onNotAMember(), so both show the same wording.
QString signUpWithProvider()
{
    return KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "Signup with Facebook"));
}
}

KTRegistrationViewController::KTRegistrationViewController(QQuickItem *parent)
    : KTModalViewController(parent)
{
}

// The keys are the names by which the texts are looked up, so renaming one means changing its
// readers too. The map is built anew on each call.
QVariantMap KTRegistrationViewController::texts() const
{
    return {
        {QStringLiteral("signUpTitle"), KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "REG_SIGNUP_TITLE"))},
        {QStringLiteral("signUpButton"), KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "REG_SIGNUP_BUTTON"))},
        {QStringLiteral("loginTitle"), KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "REG_LOGIN_TITLE"))},
        {QStringLiteral("loginButton"), KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "LOGIN"))},
        {QStringLiteral("alreadyMember"), KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "REG_ALREADY_MEMBER"))},
        {QStringLiteral("notAMember"), KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "REG_NOT_A_MEMBER"))},
        {QStringLiteral("email"), KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "Email"))},
        {QStringLiteral("password"), KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "Password"))},
        {QStringLiteral("or"), KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "REG_OR"))},
        {QStringLiteral("close"), KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "WEB_CLOSE"))},
        {QStringLiteral("privacy"), KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "REG_PRIVACY"))},
        {QStringLiteral("terms"), KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "REG_TERMS"))},
    };
}

// Needs a session with a user in place. A known email opens the panel in member mode, an empty one
// in sign-up mode.
void KTRegistrationViewController::viewDidLoad()
{
    KTModalViewController::viewDidLoad();
    const QString email = KTDataManager::session()->user()->email.value_or(QString());
    for (QQuickItem *field : {signUpEmailField, loginEmailField}) {
        if (field)
            KTTextField::of(field)->setText(email);
    }
    // The provider's label keeps the sign-up wording until a mode button is pressed.
    setMode(!email.isEmpty(), signUpWithProvider());
    listenToSocialLogin();
}

void KTRegistrationViewController::viewWillAppear(bool animated)
{
    KTModalViewController::viewWillAppear(animated);
    KTAnalytics::shared().tagScreen(QStringLiteral("login"));
    // Someone already logged in has nothing to do here, so the panel closes itself and reports
    // success.
    if (!KTDataManager::isLoggedIn())
        return;
    // A panel appears while its segue is still placing it; it can slide away once the segue is done.
    KTDispatch::mainAsync([self = QPointer(this)] {
        if (self)
            self->_close(true);
    });
}

// Each signal is sent only if its own value changed. After loading with a known email the panel is
// already in member mode, so pressing the member button changes just the label.
void KTRegistrationViewController::setMode(bool member, const QString &label)
{
    if (member != memberMode) {
        memberMode = member;
        emit alreadyMemberChanged();
    }
    if (label != providerLabel) {
        providerLabel = label;
        emit facebookLabelChanged();
    }
}

void KTRegistrationViewController::_onAlreadyMember()
{
    setMode(true, KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "Login with Facebook")));
}

void KTRegistrationViewController::_onNotAMember()
{
    setMode(false, signUpWithProvider());
}

// A field the scene has not supplied reads as empty text.
QString KTRegistrationViewController::fieldText(QQuickItem *field)
{
    return field ? KTTextField::of(field)->text() : QString();
}

void KTRegistrationViewController::focusField(QQuickItem *field)
{
    if (field)
        field->forceActiveFocus(Qt::TabFocusReason);
}

// The result is false in every case; the work is done by moving the focus or submitting.
bool KTRegistrationViewController::textFieldShouldReturn(QQuickItem *field)
{
    if (!field)
        return false;
    if (field == signUpEmailField) {
        focusField(signUpPasswordField);
    } else if (field == loginEmailField) {
        focusField(loginPasswordField);
    } else if (field == signUpPasswordField) {
        // The field gives up its focus before the form is submitted, so typing has ended by then.
        field->setFocus(false);
        _onSignUpPress();
    } else if (field == loginPasswordField) {
        field->setFocus(false);
        _onLoginPress();
    }
    return false;
}

void KTRegistrationViewController::_onSwipeDown()
{
    auto *shown = window();
    QQuickItem *focused = shown ? shown->activeFocusItem() : nullptr;
    // Only an item inside this panel loses its focus; a field elsewhere in the window keeps it.
    // The input method is hidden either way.
    if (focused && KTView(focused).isDescendantOf(view()))
        focused->setFocus(false);
    QGuiApplication::inputMethod()->hide();
}

void KTRegistrationViewController::_onClosePress()
{
    // Closing by hand counts as no success.
    _close(false);
}

// The pages open over the stack this panel is shown in, or the root stack without one.
void KTRegistrationViewController::_onPrivacyPress()
{
    if (KTMainNavController *navigation = navigationController())
        KTAppDelegate::showPrivacyPolicy(*navigation);
    else
        KTAppDelegate::showPrivacyPolicy();
}

void KTRegistrationViewController::_onTermsPress()
{
    if (KTMainNavController *navigation = navigationController())
        KTAppDelegate::showTermsAndConditions(*navigation);
    else
        KTAppDelegate::showTermsAndConditions();
}

void KTRegistrationViewController::showOverlay(const QString &text)
{
    overlay = KTActivityOverlay::show(this, text, KTActivityOverlay::Background::Clear);
}

// Forgetting the overlay makes a second call harmless, which matters because _close() calls this
// whether or not one is up.
void KTRegistrationViewController::removeOverlay()
{
    if (overlay)
        overlay->remove(true);
    overlay = nullptr;
}

// Only the passwords are wiped; the emails stay in their fields.
void KTRegistrationViewController::clearPasswordFields()
{
    for (QQuickItem *field : {signUpPasswordField, loginPasswordField}) {
        if (field)
            KTTextField::of(field)->setText(QString());
    }
}

void KTRegistrationViewController::_close(bool success)
{
    // Whatever asks first decides; the panel reports once.
    if (closed)
        return;
    // Set before anything else, so a call to _close() made during the steps below returns at once.
    // If the close button comes before the queued close from viewWillAppear(), the completion gets
    // false and the later true is ignored.
    closed = true;
    removeOverlay();
    clearPasswordFields();
    showModalAnimated(false);
    // The member is emptied before the call, so the completion cannot run twice, and what it
    // captured is released once it returns.
    if (onComplete)
        std::exchange(onComplete, nullptr)(success);
}
