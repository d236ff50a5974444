/*
 * Supplies the localized texts of the terms screen and records the user's answer. Accepting and
 * cancelling both store their result through KTDataManager first and then dismiss the screen.
 */
#include "KTTermsViewController.h"

#include "presentation/KTMainNavController.h"
#include "core/KTDataManager.h"
#include "platform/KTClock.h"
#include "platform/KTLocalized.h"

KTTermsViewController::KTTermsViewController(QQuickItem *parent)
    : KTBaseViewController(parent)
{
}

QString KTTermsViewController::titleText() const
{
    return KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "TERMS_TITLE"));
}

QString KTTermsViewController::messageText() const
{
    return KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "TERMS_MESSAGE"));
}

QString KTTermsViewController::acceptTitle() const
{
    return KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "TERMS_ACCEPT"));
}

QString KTTermsViewController::cancelTitle() const
{
    return KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "TERMS_CANCEL"));
}

void KTTermsViewController::onAcceptPress()
{
    // Agreement is stored as the moment it was given.
    KTDataManager::agreedToTerms(KTClock::now());
    dismiss();
}

void KTTermsViewController::onCancelPress()
{
    // An empty value records that there is no agreement.
    KTDataManager::agreedToTerms(std::nullopt);
    dismiss();
}

void KTTermsViewController::dismiss()
{
    // Without a navigation controller nothing is dismissed, but the answer is already recorded.
    if (auto *navigation = navigationController())
        navigation->dismissViewController(this, true);
}
