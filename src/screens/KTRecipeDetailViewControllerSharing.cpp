// The detail screen's sharing: a small panel with the recipe's line and the app's address, and
// the sharing e-mail through the address opener (the mail composer's stand-in).
#include "KTRecipeDetailViewController.h"

#include "KTSharingMarkup.h"
#include "presentation/KTAlertView.h"
#include "model/KTRecipe.h"
#include "platform/KTLocalized.h"
#include "platform/KTUrlOpener.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {
const QString kShareText = QStringLiteral("Look at this awesome recipe");
const QString kShareUrl = QStringLiteral("savorlane://");
// The values follow the order of panel.buttons in _onSharePress(), whose handler compares the
// pressed button with them; change both together.
enum ShareButton { ShareByEmail, ShareCopy, ShareCancel };

// One check is shared by all detail screens. It is empty until setCanSendMail() fills it.
KTRecipeDetailViewController::MailCheck &mailCheck()
{
    static KTRecipeDetailViewController::MailCheck check;
    return check;
}
}

// Replaces the mail test for every screen; an empty check brings back the question to the address
// opener.
void KTRecipeDetailViewController::setCanSendMail(MailCheck check)
{
    mailCheck() = std::move(check);
}

QString KTRecipeDetailViewController::sharingMarkup() const
{
    return _recipe ? KTSharingMarkup::markup(*_recipe) : QString();
}

void KTRecipeDetailViewController::_onSharePress()
{
    KTAlertView::Content panel;
    panel.title = kShareText;
    panel.message = kShareUrl;
    panel.buttons = {KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "DETAIL_SHARE_EMAIL")),
                     KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "DETAIL_SHARE_COPY")),
                     KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "DETAIL_SHARE_CANCEL"))};
    // The panel's answer can come after the screen is gone, so the handler holds a guarded
    // pointer. Cancel needs no branch, as it does nothing here.
    QPointer<KTRecipeDetailViewController> self(this);
    KTAlertView::show(this, panel, [self](int button, const QString &) {
        if (!self)
            return;
        if (button == ShareByEmail)
            self->emailButtonPressed();
        else if (button == ShareCopy && QGuiApplication::clipboard())
            QGuiApplication::clipboard()->setText(kShareText + QLatin1Char(' ') + kShareUrl);
    });
}

void KTRecipeDetailViewController::emailButtonPressed()
{
    // Asked anew on each press, so a changed check or mail handler takes effect at once.
    const bool canSendMail = mailCheck() ? mailCheck()() : KTUrlOpener::canOpen(QStringLiteral("mailto"));
    if (!canSendMail) {
        showMailAlert();
        return;
    }
    sendSharingMail();
}

void KTRecipeDetailViewController::sendSharingMail()
{
    // hide() clears the recipe when it finishes, possibly while the panel is still up; then no
    // mail is opened. The subject and markup below both need a recipe.
    if (!_recipe)
        return;
    KTUrlOpener::open(KTSharingMarkup::mailUrl(KTSharingMarkup::subject(*_recipe), sharingMarkup()));
}

void KTRecipeDetailViewController::showMailAlert()
{
    KTAlertView::show(this, KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "Enable Email")),
                      KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "Please add an email account to your device")),
                      KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "OK")));
}
