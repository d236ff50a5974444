/*
 * Fills the form from the user's stored addresses, checks the card and address before the delivery
 * step, and stores the result when the screen is about to disappear. The billingSame flag steers
 * most of it: which address is shown, whether the address block is visible, how far the content
 * scrolls, whether the address is checked and where the saved billing address comes from. The
 * session is taken in viewDidLoad and used again in viewWillDisappear. The full card number is
 * read from its field each time and handed on from there.
 */
#include "KTCheckoutBillingViewController.h"

#include "account/KTSession.h"
#include "account/KTUser.h"
#include "core/KTDataManager.h"
#include "ordering/KTCardCheck.h"
#include "ordering/KTPurchaseManager.h"
#include "platform/KTAnalytics.h"
#include "platform/KTClock.h"
#include "platform/KTLocalized.h"

namespace {
QString text(const char *key)
{
    return KTLocalized::string(key);
}

bool lengthWithin(const QString &value, qsizetype minimum, qsizetype maximum)
{
    // Both ends are included: with 3 and 4, a text of three or four characters passes.
    return value.size() >= minimum && value.size() <= maximum;
}
}

KTCheckoutBillingViewController::KTCheckoutBillingViewController(QQuickItem *parent)
    : KTAddressFormViewController(parent)
{
}

QVariantMap KTCheckoutBillingViewController::texts() const
{
    QVariantMap texts = addressTexts();
    texts.insert(QVariantMap{
        {QStringLiteral("ccNumber"), text(QT_TRANSLATE_NOOP("Savorlane", "Credit Card #"))},
        {QStringLiteral("ccExpiration"), text(QT_TRANSLATE_NOOP("Savorlane", "MM/YY"))},
        {QStringLiteral("ccCvc"), text(QT_TRANSLATE_NOOP("Savorlane", "CVC"))},
        {QStringLiteral("billingSame"), text(QT_TRANSLATE_NOOP("Savorlane", "Billing address is the same as shipping"))},
    });
    return texts;
}

void KTCheckoutBillingViewController::viewDidLoad()
{
    KTAddressFormViewController::viewDidLoad();
    KTAnalytics::shared().tagEvent(QStringLiteral("OrderBilling"));
    session = KTDataManager::session();
    const auto user = session->user();
    const KTAddress &billing = *user->billing();
    const KTAddress &shipping = *user->shipping();
    // An empty street stands for a billing address not filled in yet, so the switch starts at
    // "same". Each name falls back on its own: with no billing first name but the last name "Lee",
    // the first name comes from shipping and "Lee" stays.
    if (billing.street.value_or(QString()).isEmpty()) {
        setIsBillingSame(true);
        const QString first = billing.firstName.value_or(QString());
        const QString last = billing.lastName.value_or(QString());
        setFieldText(firstField, first.isEmpty() ? shipping.firstName.value_or(QString()) : first);
        setFieldText(lastField, last.isEmpty() ? shipping.lastName.value_or(QString()) : last);
    } else {
        setIsBillingSame(user->billingAndShippingAddressSame());
        setFieldText(firstField, billing.firstName.value_or(QString()));
        setFieldText(lastField, billing.lastName.value_or(QString()));
    }
    // This must follow setIsBillingSame, because it reads the flag set there. Flipping the switch
    // later leaves the field texts alone, so a user who turns "same" off starts from the shipping
    // address shown here.
    showAddress(billingSame ? shipping : billing);
}

void KTCheckoutBillingViewController::setBillingAddressView(QQuickItem *view)
{
    if (view == addressView)
        return;
    // The old view is let go first, or its moves and resizes would go on setting the content
    // height after it was replaced.
    if (addressView)
        disconnect(addressView, nullptr, this, nullptr);
    addressView = view;
    // The content ends with the address, wherever the form's layout puts it.
    if (addressView) {
        connect(addressView, &QQuickItem::yChanged, this, &KTCheckoutBillingViewController::applyContentHeight);
        connect(addressView, &QQuickItem::heightChanged, this, &KTCheckoutBillingViewController::applyContentHeight);
    }
    emit fieldsChanged();
}

void KTCheckoutBillingViewController::setIsBillingSame(bool same)
{
    // Only the signal depends on a change. Hiding and height are applied on each call, because
    // viewDidLayoutSubviews passes the current value again just to restore them after a layout,
    // and viewDidLoad may pass the value the flag already has.
    const bool changed = same != billingSame;
    billingSame = same;
    KTView(addressView).setHidden(same);
    applyContentHeight();
    if (changed)
        emit billingSameChanged();
}

QString KTCheckoutBillingViewController::billingSameImage() const
{
    return billingSame ? QStringLiteral("billing_same.png") : QStringLiteral("billing_different.png");
}

int KTCheckoutBillingViewController::cvcReturnKey() const
{
    return billingSame ? Qt::EnterKeyDone : Qt::EnterKeyNext;
}

void KTCheckoutBillingViewController::_onBillingSamePress()
{
    setIsBillingSame(!billingSame);
}

void KTCheckoutBillingViewController::viewDidLayoutSubviews()
{
    KTAddressFormViewController::viewDidLayoutSubviews();
    setIsBillingSame(billingSame);
}

void KTCheckoutBillingViewController::applyContentHeight()
{
    if (!scroll || !addressView)
        return;
    const QRectF frame = KTView(addressView).frame();
    // With the address view at y 400 and 300 high, the content ends at 470 while the address is
    // hidden and at 700 while it is shown.
    scroll->setProperty("contentHeight", billingSame ? frame.y() + kCollapsedContentPadding : frame.bottom());
}

std::optional<QString> KTCheckoutBillingViewController::cardAndAddressError() const
{
    const QDate today = KTClock::now().toLocalTime().date();
    const QString number = fieldText(ccNumField);
    const QString expiry = fieldText(ccExpField);
    struct Check {
        bool passes;
        const char *name;
    };
    // The order of the rows decides which message the user sees, as only the first failure is
    // reported. The length tests come first, so a number outside 13 to 19 characters never reaches
    // the Luhn check, nor an expiry that is not five characters long the date check.
    const Check cardChecks[] = {
        {!fieldText(firstField).isEmpty(), QT_TRANSLATE_NOOP("Savorlane", "First Name")},
        {!fieldText(lastField).isEmpty(), QT_TRANSLATE_NOOP("Savorlane", "Last Name")},
        {lengthWithin(number, 13, 19) && KTCardCheck::luhnValid(number), QT_TRANSLATE_NOOP("Savorlane", "Credit Card #")},
        {expiry.size() == 5 && KTCardCheck::expiryValid(expiry, today), QT_TRANSLATE_NOOP("Savorlane", "Expires")},
        {lengthWithin(fieldText(ccCvcField), 3, 4), QT_TRANSLATE_NOOP("Savorlane", "CVC")},
    };
    // The second street line and the phone are optional and so have no row here.
    const Check addressChecks[] = {
        {!fieldText(streetField).isEmpty(), QT_TRANSLATE_NOOP("Savorlane", "Street Address")},
        {!fieldText(cityField).isEmpty(), QT_TRANSLATE_NOOP("Savorlane", "City")},
        {fieldText(stateInput).size() == 2, QT_TRANSLATE_NOOP("Savorlane", "State")},
        {fieldText(zipField).size() == 5, QT_TRANSLATE_NOOP("Savorlane", "Zip")},
    };
    // Both the sentence and the field name are keys and are translated separately, then joined: a
    // two-digit CVC yields the sentence with the translated "CVC" in place of %1.
    const auto failure = [](const Check &check) {
        return text(QT_TRANSLATE_NOOP("Savorlane", "The '%1' field is invalid or missing. Please correct before continuing."))
            .arg(text(check.name));
    };
    for (const Check &check : cardChecks) {
        if (!check.passes)
            return failure(check);
    }
    // The address fields are hidden in this case, so a failure in one of them would name a field
    // the user cannot see.
    if (billingSame)
        return std::nullopt;
    for (const Check &check : addressChecks) {
        if (!check.passes)
            return failure(check);
    }
    return std::nullopt;
}

bool KTCheckoutBillingViewController::shouldPerformSegueWithIdentifier(const QString &identifier, QObject *sender)
{
    // Only the step to delivery waits for the checks; any other segue is left to the base class.
    if (identifier != QLatin1String(kDeliverySegue))
        return KTAddressFormViewController::shouldPerformSegueWithIdentifier(identifier, sender);
    const auto error = cardAndAddressError();
    if (!error)
        return true;
    showAlert(text(QT_TRANSLATE_NOOP("Savorlane", "Shipping Error")), *error);
    return false;
}

void KTCheckoutBillingViewController::_onSecondaryNext()
{
    triggerSegueWithIdentifier(QString::fromLatin1(kDeliverySegue), this);
}

void KTCheckoutBillingViewController::clearCardFields()
{
    // The empty number also makes a later viewWillDisappear hand over no card instead of the used
    // one.
    for (QQuickItem *field : {ccNumField, ccExpField, ccCvcField})
        setFieldText(field, QString());
}

void KTCheckoutBillingViewController::viewWillDisappear(bool animated)
{
    KTAddressFormViewController::viewWillDisappear(animated);
    // Without a session viewDidLoad has not run, so the fields were never filled and must not
    // overwrite the stored address.
    if (!session)
        return;
    const auto user = session->user();
    KTAddress &billing = *user->billing();
    // No check runs here, so half-typed entries are stored as well; cardAndAddressError guards
    // only the way forward.
    if (billingSame) {
        billing = *user->shipping();
    } else {
        readAddress(billing);
    }
    const QString number = fieldText(ccNumField);
    const QString expiry = fieldText(ccExpField);
    user->ccNumber = KTCardCheck::lastFour(number);
    user->ccExpiration = expiry;
    user->save();
    // Emptied fields (after an order) hand no card over.
    if (number.isEmpty()) {
        KTPurchaseManager::paymentInfo(std::nullopt);
        return;
    }
    // "04/27" becomes the list "04", "27". A text without a slash stays a list of one entry, which
    // can happen when the screen is left before the expiry is complete.
    QStringList monthAndYear = expiry.split(QLatin1Char('/'));
    KTPurchaseManager::paymentInfo(QVariantMap{
        {QStringLiteral("cc_num"), number},
        {QStringLiteral("cc_cvc"), fieldText(ccCvcField)},
        {QStringLiteral("cc_exp"), monthAndYear},
    });
}
