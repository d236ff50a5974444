/*
 * Runs the settings popover's single button, which logs out or leads to the login panel depending
 * on the session. The title is worked out from the same session state each time the popover
 * appears and again after a logout. Logging out is asynchronous: the overlay stays up until the
 * server's answer arrives.
 */
#include "KTSettingsViewController.h"

#include "presentation/KTActivityOverlay.h"
#include "app/KTAppDelegate.h"
#include "core/KTDataManager.h"
#include "platform/KTLocalized.h"
#include "server/KTServerDataManager.h"

QString KTSettingsViewController::authenticatingText()
{
    return KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "AUTHENTICATING"));
}

KTSettingsViewController::KTSettingsViewController(QQuickItem *parent)
    : KTPopoverContentController(parent)
{
}

QString KTSettingsViewController::accountTitle() const
{
    return KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "SETTINGS_ACCOUNT"));
}

void KTSettingsViewController::viewWillAppear(bool animated)
{
    KTPopoverContentController::viewWillAppear(animated);
    refreshLoginTitle();
}

void KTSettingsViewController::refreshLoginTitle()
{
    const QString title = KTDataManager::isLoggedIn() ? KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "LOGOUT"))
                                                      : KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "LOGIN"));
    // The signal is sent only for a real change, so bindings are not evaluated again each time the
    // popover appears.
    if (title == loginTitle)
        return;
    loginTitle = title;
    emit loginButtonTitleChanged();
}

void KTSettingsViewController::_onLoginPress()
{
    // Nothing is sent when no one is logged in, so no overlay would ever be taken away.
    if (!KTDataManager::isLoggedIn()) {
        hide();
        KTAppDelegate::showLoginModal(nullptr);
        return;
    }
    // Both the overlay and the popover may be destroyed before the answer arrives, so the callback
    // holds them through QPointers and tests each one.
    QPointer<KTActivityOverlay> overlay = KTActivityOverlay::show(this, authenticatingText(), KTActivityOverlay::Background::Clear);
    QPointer<KTSettingsViewController> self(this);
    KTServerDataManager::logoutAndCall([self, overlay](const std::shared_ptr<KTApiError> &error) {
        // The overlay goes before the error is looked at, so a failed logout does not leave it
        // covering the popover, which stays open with its title unchanged.
        if (overlay)
            overlay->remove(true);
        if (error || !self)
            return;
        self->hide();
        self->refreshLoginTitle();
    });
}
