/*
 * Turns the shared cart and discount of KTPurchaseManager into the label, details and price texts
 * that QML shows. Each appearance re-reads the cart through refresh, which ends in _updateTotal; a
 * code typed into the alert goes through applyPromoCode to lookUp, whose successful answer leads
 * back to _updateTotal. The discount is held in two places, the session's user and the purchase
 * manager: the server layer writes the first, and this screen copies it to the second on success
 * or restores the first from the second otherwise.
 */
#include "KTCheckoutSummaryViewController.h"

#include "KTCheckoutMoney.h"
#include "account/KTDiscount.h"
#include "account/KTSession.h"
#include "account/KTUser.h"
#include "core/KTDataManager.h"
#include "model/KTRecipe.h"
#include "ordering/KTLineItem.h"
#include "ordering/KTPurchaseManager.h"
#include "platform/KTLocalized.h"
#include "presentation/KTActivityOverlay.h"
#include "presentation/KTAlertView.h"
#include "presentation/KTMainNavController.h"
#include "server/KTServerDataManager.h"

namespace {
QString text(const char *key)
{
    return KTLocalized::string(key);
}
}

KTCheckoutSummaryViewController::KTCheckoutSummaryViewController(QQuickItem *parent)
    : KTBaseViewController(parent)
{
}

QVariantMap KTCheckoutSummaryViewController::texts() const
{
    return {
        {QStringLiteral("heading"), text(QT_TRANSLATE_NOOP("Savorlane", "SUMMARY_TITLE"))},
        {QStringLiteral("total"), text(QT_TRANSLATE_NOOP("Savorlane", "SUMMARY_TOTAL"))},
    };
}

void KTCheckoutSummaryViewController::viewWillAppear(bool animated)
{
    KTBaseViewController::viewWillAppear(animated);
    refresh();
}

void KTCheckoutSummaryViewController::refresh()
{
    // A recipe sets the serving count and stays out of the names. For example, a recipe for 4 with
    // the products Bread and Wine gives, untranslated, "1 Order/Serves 4" and "Including Bread,
    // Wine".
    std::shared_ptr<KTRecipe> recipe;
    QStringList names;
    for (const auto &line : KTPurchaseManager::cart()) {
        if (auto asRecipe = std::dynamic_pointer_cast<KTRecipe>(line->product()))
            recipe = asRecipe;
        else if (line->product())
            names.append(line->product()->name().value_or(QString()));
    }
    itemLabel = text(QT_TRANSLATE_NOOP("Savorlane", "1 Order/Serves %1")).arg(recipe ? recipe->servingSize() : 0);
    itemDetails = names.isEmpty() ? QString()
                                  : text(QT_TRANSLATE_NOOP("Savorlane", "Including ")) + names.join(QStringLiteral(", "));
    emit summaryChanged();
    _updateTotal();
}

void KTCheckoutSummaryViewController::_updateTotal()
{
    total = KTCheckoutMoney::total(KTPurchaseManager::cartTotal());
    if (KTPurchaseManager::discount()) {
        promoTitle = text(QT_TRANSLATE_NOOP("Savorlane", "PROMO_CHANGE"));
        discountText = KTCheckoutMoney::reduction(KTPurchaseManager::discountAmount());
    } else {
        promoTitle = text(QT_TRANSLATE_NOOP("Savorlane", "PROMO_HAVE"));
        discountText.clear();
    }
    emit totalChanged();
}

// One entry at a time; it opens with the code of the discount applied now.
void KTCheckoutSummaryViewController::_onPromoPress()
{
    // The pointer tells just that the alert object still exists, so the list of open alerts
    // decides whether another press is ignored.
    if (promo && KTAlertView::openAlerts().contains(promo.data()))
        return;
    const auto discount = KTPurchaseManager::discount();
    KTAlertView::Content content{text(QT_TRANSLATE_NOOP("Savorlane", "PROMO_TITLE")), QString(),
                                 {text(QT_TRANSLATE_NOOP("Savorlane", "Cancel")), text(QT_TRANSLATE_NOOP("Savorlane", "OK"))},
                                 true};
    promo = KTAlertView::show(this, content, [self = QPointer(this)](int button, const QString &entered) {
        // Button 1 is OK, the second title in the list above; Cancel, button 0, changes nothing.
        if (self && button == 1)
            self->applyPromoCode(entered);
    });
    if (promo)
        promo->setText(discount ? discount->code().value_or(QString()) : QString());
}

void KTCheckoutSummaryViewController::applyPromoCode(const QString &entered)
{
    // Blanks around the code are dropped, and an entry of nothing but blanks counts as empty and
    // removes the discount.
    const QString code = entered.trimmed();
    if (code.isEmpty()) {
        // A removal also outdates any look-up still on its way.
        ++lookUps;
        KTPurchaseManager::discount(nullptr);
        _updateTotal();
        return;
    }
    lookUp(code);
}

void KTCheckoutSummaryViewController::lookUp(const QString &code)
{
    // With look-ups 1 and 2 under way lookUps is 2, so answer 1 fails the comparison below whether
    // it arrives first or last.
    const quint64 number = ++lookUps;
    KTMainNavController *navigation = navigationController();
    KTBaseViewController *visible = navigation && navigation->topViewController() ? navigation->topViewController() : this;
    if (!overlay)
        overlay = KTActivityOverlay::show(visible, text(QT_TRANSLATE_NOOP("Savorlane", "PROMO_CHECKING")),
                                          KTActivityOverlay::Background::Clear);
    // The server layer answers on the main thread and has just stored this answer's discount
    // on the user: it is read here at once, before another answer can replace it.
    KTServerDataManager::discount(code, [self = QPointer(this), number](const std::shared_ptr<KTApiError> &error) {
        if (!self)
            return;
        const auto user = KTDataManager::session()->user();
        // An answer that does not apply must not leave its discount on the user either.
        if (number != self->lookUps) {
            user->discount = KTPurchaseManager::discount();
            return;
        }
        if (self->overlay)
            self->overlay->remove(true);
        // Cleared at once, because a pointer still set would make the next look-up skip showing
        // its own overlay.
        self->overlay = nullptr;
        if (error) {
            // A failed look-up leaves the earlier discount in force, so the totals stay as they
            // are.
            user->discount = KTPurchaseManager::discount();
            KTAlertView::show(self, text(QT_TRANSLATE_NOOP("Savorlane", "PROMO_ERROR_TITLE")),
                              text(QT_TRANSLATE_NOOP("Savorlane", "PROMO_ERROR_MESSAGE")),
                              text(QT_TRANSLATE_NOOP("Savorlane", "OK")));
            return;
        }
        // _updateTotal reads the purchase manager, so the discount has to be handed over before
        // that call.
        KTPurchaseManager::discount(user->discount);
        self->_updateTotal();
    });
}
