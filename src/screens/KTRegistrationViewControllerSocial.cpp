/*
 * Turns each way the provider's flow can fail into what the user sees. A provider's message is
 * trimmed and shortened, an invalid session and an unexpected error get fixed texts, and a
 * cancelled flow is only logged. No path here changes the panel's state, so the user can try
 * again.
 */
#include "KTRegistrationViewController.h"

#include "presentation/KTAlertView.h"
#include "platform/KTLocalized.h"
#include "platform/KTLogging.h"

void KTRegistrationViewController::handleSocialError(const KTSocialLogin::Error &error)
{
    // A panel that has closed tells nobody; the one on screen does.
    if (closed)
        return;
    switch (error.kind) {
    case KTSocialLogin::ErrorKind::UserMessage: {
        // The provider's words came in a redirect URL: the alert shows them as plain text, cut short.
        QString message = error.userMessage.trimmed().left(kProviderMessageLimit);
        // The limit counts UTF-16 units and can split a surrogate pair. A character occupying
        // units 300 and 301 would leave its first half at the end; dropping that leaves 299 units.
        if (!message.isEmpty() && message.back().isHighSurrogate())
            message.chop(1);
        // Nothing but whitespace, or no text at all, brings up no alert.
        if (message.isEmpty())
            return;
        KTAlertView::show(this, KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "Facebook error")), message, okTitle());
        return;
    }
    case KTSocialLogin::ErrorKind::InvalidSession:
        KTAlertView::show(this, KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "Session Error")),
                          KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "Your current session is no longer valid. Please log in again.")),
                          okTitle());
        return;
    case KTSocialLogin::ErrorKind::Cancelled:
        qCInfo(lcScreens, "user cancelled login");
        return;
    case KTSocialLogin::ErrorKind::Unexpected:
        // The description goes to the log; the user gets a general text instead.
        qCInfo(lcScreens, "Unexpected error:%s", qUtf8Printable(error.description));
        KTAlertView::show(this, KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "Something went wrong")),
                          KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "Please try again later.")), okTitle());
        return;
    }
}
