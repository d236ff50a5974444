// The order screen's ways out: the checkout through the sign-in gate, the support e-mail about
// the recipe and the social button that is not there yet.
#include "KTRecipeOrderViewController.h"

#include "KTMailComposer.h"
#include "KTSharingMarkup.h"
#include "presentation/KTAlertView.h"
#include "app/KTAppDelegate.h"
#include "core/KTDataManager.h"
#include "model/KTRecipe.h"
#include "platform/KTAnalytics.h"
#include "platform/KTConfig.h"
#include "platform/KTLocalized.h"

namespace {
const QString kCheckoutSegue = QStringLiteral("SegueToCheckout");
}

void KTRecipeOrderViewController::_onCheckoutPress(QObject *sender)
{
    triggerSegueWithIdentifier(kCheckoutSegue, sender ? sender : this);
}

bool KTRecipeOrderViewController::shouldPerformSegueWithIdentifier(const QString &identifier, QObject *sender)
{
    if (identifier != kCheckoutSegue)
        return KTBaseViewController::shouldPerformSegueWithIdentifier(identifier, sender);
    // Either way the segue runs from here, not from the caller's answer.
    if (KTDataManager::isLoggedIn()) {
        KTAnalytics::shared().tagEvent(QStringLiteral("OrderStart"));
        performSegueWithIdentifier(kCheckoutSegue, sender);
        return false;
    }
    QPointer<KTRecipeOrderViewController> self(this);
    QPointer<QObject> from(sender);
    KTAppDelegate::showLoginModal([self, from](bool success) {
        if (success && self)
            self->shouldPerformSegueWithIdentifier(kCheckoutSegue, from);
    });
    return false;
}

void KTRecipeOrderViewController::_onSupportPress()
{
    // Two spaces between "about" and the name, as the subject has always read.
    const QString subject = QStringLiteral("%1 %2").arg(KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "Question about ")),
                                                         _recipe ? _recipe->name().value_or(QString()) : QString());
    KTMailComposer::compose(this, KTSharingMarkup::mailUrl(subject, QString(), KTConfig::supportEmail()));
}

void KTRecipeOrderViewController::_onSocialPress()
{
    KTAlertView::show(this, KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "Faux Pas ")),
                      KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "It is too soon to be social. We don't want to let the cat out of the bag.")),
                      KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "My Bad")));
}
