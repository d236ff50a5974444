/*
 * Checks the sign-up fields, stores their contents in the session's user and sends the
 * registration, and words the message for a rejected one. A field that is too short ends the
 * attempt with an alert before the session is touched. Otherwise the request goes through send(),
 * and finish() later resets the password stored here. On failure, showFailure() asks
 * signUpFailureMessage() for the text.
 */
#include "KTRegistrationViewController.h"

#include "presentation/KTAlertView.h"
#include "core/KTDataManager.h"
#include "account/KTSession.h"
#include "server/KTServerDataManager.h"
#include "platform/KTAnalytics.h"
#include "platform/KTLocalized.h"

namespace {
bool tooShort(const QString &text)
{
    // The size counts UTF-16 units: five are too short, six pass.
    return text.size() < KTRegistrationViewController::kMinimumFieldLength;
}
}

void KTRegistrationViewController::_onSignUpPress()
{
    if (closed || isBusy())
        return;
    // Tagged before validation, so presses rejected for a short field count as attempts too.
    KTAnalytics::shared().tagEvent(QStringLiteral("RegistrationAttempt"));
    const QString email = fieldText(signUpEmailField);
    const QString password = fieldText(signUpPasswordField);
    // The e-mail is tested first, so when both fields are short the alert names the e-mail. Null
    // means both passed.
    const char *invalidField = tooShort(email) ? QT_TRANSLATE_NOOP("Savorlane", "Email")
                             : tooShort(password) ? QT_TRANSLATE_NOOP("Savorlane", "Password")
                                                  : nullptr;
    if (invalidField) {
        const QString name = KTLocalized::string(invalidField);
        KTAlertView::show(this, KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "%1 Invalid")).arg(name),
                          KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "The '%1' field is invalid. Please check it and try again."))
                              .arg(name),
                          okTitle());
        return;
    }
    // The request is built from the session's user, so the details are written and saved there
    // first.
    const auto user = KTDataManager::session()->user();
    user->uuid.reset();
    user->email = email;
    user->password = password;
    KTDataManager::saveSession();
    send(Path::SignUp, KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "Signing Up")),
         [&](KTServerDataManager::Completion done) { KTServerDataManager::registerUser(user, std::move(done)); });
}

QString KTRegistrationViewController::signUpFailureMessage(const std::shared_ptr<KTApiError> &error)
{
    // The cast gives null for a null error or one of another kind; the property then stays empty
    // and the general message at the end is used. A match below therefore implies that validation
    // is not null.
    const auto *validation = dynamic_cast<const KTApiValidationError *>(error.get());
    const QString property = validation ? validation->property.value_or(QString()) : QString();
    if (property == QLatin1String("email")) {
        return validation->type == QLatin1String("ValidationIndexError")
                   ? KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "REG_ERROR_DUPLICATE"))
                   : KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "REG_ERROR_EMAIL"));
    }
    if (property == QLatin1String("password"))
        return KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "REG_ERROR_PASSWORD"));
    return KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "REG_ERROR_MESSAGE"));
}
