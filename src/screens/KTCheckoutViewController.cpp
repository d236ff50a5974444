/*
 * Follows a nested navigation stack of checkout steps and mirrors its position in the titles,
 * progress buttons and panels. The segue hands over the inner navigation controller and this
 * screen becomes its delegate; from then on willShowViewController sets the step, fills the panel
 * of the form just left and shows the panels that belong to the step. The back and panel presses
 * therefore just pop the inner stack and leave the display to that callback, while done works on
 * the outer stack.
 */
#include "KTCheckoutViewController.h"

#include "KTCheckoutBillingViewController.h"
#include "KTCheckoutDeliveryViewController.h"
#include "KTCheckoutShippingViewController.h"
#include "account/KTSession.h"
#include "account/KTUser.h"
#include "core/KTDataManager.h"
#include "platform/KTDispatch.h"
#include "platform/KTLocalized.h"
#include "presentation/KTMainNavController.h"
#include "presentation/KTStoryboardSegue.h"
#include "utilities/KTGeneralUtilities.h"

#include <algorithm>

namespace {
// Steps run from 0 to 2. Both title functions leave step 2 to their default case, so a further
// step needs a case of its own in each.
constexpr int kStepCount = 3;

QString stepTitle(int step)
{
    switch (step) {
    case 0:
        return KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "Where to deliver?"));
    case 1:
        return KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "How are you paying?"));
    default:
        return KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "When to deliver?"));
    }
}

QString stepBackTitle(int step)
{
    switch (step) {
    case 0:
        return KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "< Ingredients"));
    case 1:
        return KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "< Shipping"));
    default:
        return KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "< Billing"));
    }
}

QString pair(const std::optional<QString> &first, const std::optional<QString> &second)
{
    // The two-argument arg fills both places in one pass, so a "%2" typed into a name or street is
    // kept as text. A missing part becomes empty but its separating blank stays.
    return QStringLiteral("%1 %2").arg(KTCheckoutViewController::_processVal(first),
                                       KTCheckoutViewController::_processVal(second));
}

QString place(const KTAddress &address)
{
    return QStringLiteral("%1, %2 %3").arg(KTCheckoutViewController::_processVal(address.city),
                                           KTCheckoutViewController::_processVal(address.province),
                                           KTCheckoutViewController::_processVal(address.postalCode));
}
}

KTCheckoutViewController::KTCheckoutViewController(QQuickItem *parent)
    : KTBaseViewController(parent)
{
    setStep(0);
}

void KTCheckoutViewController::setStep(int step)
{
    // Out-of-range steps go to the nearest end: -1 becomes 0 and 5 becomes 2. This changes the
    // display alone; the inner stack does not move.
    currentStep = std::clamp(step, 0, kStepCount - 1);
    setTitle(stepTitle(currentStep));
    shownBackTitle = stepBackTitle(currentStep);
    // setTitle emits before the back title is set, and not at all when the title is unchanged, so
    // this emit is the one that covers all the step properties.
    emit stepChanged();
}

void KTCheckoutViewController::setTitle(const QString &title)
{
    if (title == shownTitle)
        return;
    shownTitle = title;
    emit stepChanged();
}

QStringList KTCheckoutViewController::stepImages() const
{
    QStringList images;
    for (int button = 0; button < kStepCount; ++button)
        images.append(button == currentStep ? QStringLiteral("progress_current_step.png") : QString());
    return images;
}

QVariantList KTCheckoutViewController::stepColors() const
{
    QVariantList colors;
    for (int button = 0; button < kStepCount; ++button)
        colors.append(button == currentStep ? QColor(Qt::white) : KTGeneralUtilities::lightGreyColor());
    return colors;
}

QString KTCheckoutViewController::_processVal(const std::optional<QString> &value)
{
    return value.value_or(QString());
}

void KTCheckoutViewController::viewDidLoad()
{
    KTBaseViewController::viewDidLoad();
    // Starting from alpha 0 lets the first animated showPanels fade the panels in.
    KTView(shippingPanelView).setAlpha(0);
    KTView(billingPanelView).setAlpha(0);
    showPanels(false);
}

void KTCheckoutViewController::prepareForSegue(KTStoryboardSegue &segue, QObject *sender)
{
    KTBaseViewController::prepareForSegue(segue, sender);
    if (segue.identifier() != QLatin1String(kNavSegue))
        return;
    // If the destination is no KTMainNavController, steps stays null and a back press leaves the
    // checkout.
    steps = qobject_cast<KTMainNavController *>(segue.destinationViewController());
    if (steps)
        steps->setDelegate(this);
}

void KTCheckoutViewController::willShowViewController(KTMainNavController *navigationController,
                                                      KTBaseViewController *screen, bool)
{
    if (!steps || navigationController != steps)
        return;
    if (qobject_cast<KTCheckoutShippingViewController *>(screen)) {
        setStep(0);
    } else if (qobject_cast<KTCheckoutBillingViewController *>(screen)) {
        setStep(1);
        fillPanelAfterLeaving(&KTCheckoutViewController::fillShippingPanel);
    } else if (qobject_cast<KTCheckoutDeliveryViewController *>(screen)) {
        setStep(2);
        fillPanelAfterLeaving(&KTCheckoutViewController::fillBillingPanel);
    }
    // Comes after setStep, because showPanels decides by currentStep.
    showPanels(true);
}

// The form being left saves what it holds as it disappears, just after this screen is told of
// the next one: the panel reads the user once that has happened.
void KTCheckoutViewController::fillPanelAfterLeaving(void (KTCheckoutViewController::*fill)())
{
    (this->*fill)();
    // The fill above gives the panel its text as it starts to show; this one repeats it on a later
    // turn of the main thread, when the form has saved. The QPointer covers a screen destroyed in
    // between.
    KTDispatch::mainAsync([self = QPointer(this), fill] {
        if (self)
            (self.data()->*fill)();
    });
}

void KTCheckoutViewController::fillShippingPanel()
{
    // The session's user and the address object must exist here; just the single fields may be
    // missing, and they become empty text.
    const KTAddress &shipping = *KTDataManager::session()->user()->shipping();
    shippingText = {pair(shipping.firstName, shipping.lastName), pair(shipping.street, shipping.street2), place(shipping),
                    _processVal(shipping.phone)};
    emit panelsChanged();
}

void KTCheckoutViewController::fillBillingPanel()
{
    const auto user = KTDataManager::session()->user();
    const KTAddress &billing = *user->billing();
    billingText = {KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "Card ending in %1")).arg(_processVal(user->ccNumber)),
                   pair(billing.firstName, billing.lastName), pair(billing.street, billing.street2), place(billing),
                   _processVal(billing.phone)};
    emit panelsChanged();
}

void KTCheckoutViewController::showPanels(bool animated)
{
    const bool shipping = currentStep >= 1;
    const bool billing = currentStep >= 2;
    // A panel has to be unhidden before its fade can be seen. One being hidden vanishes at once,
    // and its alpha still goes to 0, ready for the next fade in.
    KTView(shippingPanelView).setHidden(!shipping);
    KTView(billingPanelView).setHidden(!billing);
    KTViewAnimation(animated ? kPanelFadeSeconds : 0)
        .alpha(KTView(shippingPanelView), shipping ? 1 : 0)
        .alpha(KTView(billingPanelView), billing ? 1 : 0)
        .start();
}

void KTCheckoutViewController::_onBackPress()
{
    if (currentStep == 0 || !steps || steps->viewControllers().size() <= 1) {
        done();
        return;
    }
    steps->popViewController(true);
}

template <class Screen>
void KTCheckoutViewController::popToFirst()
{
    if (!steps)
        return;
    // Pops to the first match in stack order; without a match the stack stays as it is.
    for (KTBaseViewController *screen : steps->viewControllers()) {
        if (qobject_cast<Screen *>(screen)) {
            steps->popToViewController(screen, true);
            return;
        }
    }
}

void KTCheckoutViewController::_onShippingPress()
{
    popToFirst<KTCheckoutShippingViewController>();
}

void KTCheckoutViewController::_onBillingPress()
{
    popToFirst<KTCheckoutBillingViewController>();
}

// Back to the screen that opened the checkout. The app's stack keeps the first-launch screen
// under the main screen, so its root is not where the order started.
void KTCheckoutViewController::done()
{
    KTMainNavController *navigation = navigationController();
    if (!navigation)
        return;
    const QList<KTBaseViewController *> screens = navigation->viewControllers();
    // With first-launch, main and checkout screens on the stack the index is 2, so main at 1 is
    // shown. Index 0, or -1 when this screen is not on the stack, falls back to the root.
    const qsizetype index = screens.indexOf(this);
    if (index > 0)
        navigation->popToViewController(screens.at(index - 1), true);
    else
        navigation->popToRootViewController(true);
}
