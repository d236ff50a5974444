/*
 * Collects the shipping address and lets the user go on to billing only after the fields pass and
 * the service has accepted the postal code. A request for the billing segue is turned into a
 * submission, which validates, then either moves on at once or starts a look-up whose answer moves
 * on later. The postalCodeVerified flag links these steps: a successful look-up sets it, and
 * loading the view or editing the code clears it. The form is saved when the screen is about to
 * disappear.
 */
#include "KTCheckoutShippingViewController.h"

#include "account/KTSession.h"
#include "account/KTUser.h"
#include "core/KTDataManager.h"
#include "platform/KTDispatch.h"
#include "platform/KTLocalized.h"
#include "presentation/KTActivityOverlay.h"
#include "server/KTServerDataManager.h"

namespace {
QString text(const char *key)
{
    return KTLocalized::string(key);
}
}

KTCheckoutShippingViewController::KTCheckoutShippingViewController(QQuickItem *parent)
    : KTAddressFormViewController(parent)
{
}

QVariantMap KTCheckoutShippingViewController::texts() const
{
    QVariantMap texts = addressTexts();
    texts.insert(QStringLiteral("notes"), text(QT_TRANSLATE_NOOP("Savorlane", "Delivery Notes")));
    return texts;
}

void KTCheckoutShippingViewController::zipFieldReplaced(QQuickItem *previous)
{
    // Without this, edits in a field no longer used would still clear the verified flag.
    if (previous)
        disconnect(previous, nullptr, this, nullptr);
    // Any change of the postal code must go to the service again.
    if (zipField)
        connect(zipField, SIGNAL(textChanged()), this, SLOT(_onZipChanged()));
}

void KTCheckoutShippingViewController::viewDidLoad()
{
    KTAddressFormViewController::viewDidLoad();
    session = KTDataManager::session();
    const auto user = session->user();
    const KTAddress &shipping = *user->shipping();
    setFieldText(firstField, shipping.firstName.value_or(QString()));
    setFieldText(lastField, shipping.lastName.value_or(QString()));
    showAddress(shipping);
    setFieldText(notesField, user->shippingNotes.value_or(QString()));
    // Filling the field clears the flag only if its text really changes, so it is cleared here as
    // well. A stored code is thus looked up again after each load.
    postalCodeVerified = false;
}

void KTCheckoutShippingViewController::_onZipChanged()
{
    postalCodeVerified = false;
}

std::optional<KTFormError> KTCheckoutShippingViewController::_validate()
{
    struct Rule {
        QQuickItem *field;
        qsizetype minimum, maximum;
        const char *message;
    };
    // Lengths are inclusive and a maximum of -1 means no upper limit. A state of "NYC" has three
    // characters and fails the 2 to 2 rule. The first failing row is the one reported, so the rows
    // follow the order of the form.
    const Rule rules[] = {
        {firstField, 1, -1, QT_TRANSLATE_NOOP("Savorlane", "SHIPPING_FIRST_NAME_ERROR_MESSAGE")},
        {lastField, 1, -1, QT_TRANSLATE_NOOP("Savorlane", "SHIPPING_LAST_NAME_ERROR_MESSAGE")},
        {streetField, 1, -1, QT_TRANSLATE_NOOP("Savorlane", "SHIPPING_STREET_ERROR_MESSAGE")},
        {cityField, 1, -1, QT_TRANSLATE_NOOP("Savorlane", "SHIPPING_CITY_ERROR_MESSAGE")},
        {stateInput, 2, 2, QT_TRANSLATE_NOOP("Savorlane", "SHIPPING_STATE_ERROR_MESSAGE")},
        {zipField, 5, 5, QT_TRANSLATE_NOOP("Savorlane", "SHIPPING_POSTAL_CODE_ERROR_MESSAGE")},
    };
    for (const Rule &rule : rules) {
        const qsizetype length = fieldText(rule.field).size();
        if (length >= rule.minimum && (rule.maximum < 0 || length <= rule.maximum))
            continue;
        // The tag tells the caller which field failed; 0 stands for a field the scene did not
        // supply.
        const int tag = rule.field ? rule.field->property("tag").toInt() : 0;
        return KTFormError{tag, text(QT_TRANSLATE_NOOP("Savorlane", "SHIPPING_ERROR_TITLE")), text(rule.message)};
    }
    return KTAddressFormViewController::_validate();
}

std::optional<KTFormError> KTCheckoutShippingViewController::_submit()
{
    // The error is both shown and returned. An empty result means only that the fields passed: the
    // look-up may still be running or may fail later.
    if (const auto error = _validate()) {
        showAlert(error->title, error->message);
        return error;
    }
    // A user who comes back from billing and leaves the postal code alone moves on without a
    // second look-up.
    if (postalCodeVerified) {
        performSegueWithIdentifier(QString::fromLatin1(kBillingSegue), this);
        return std::nullopt;
    }
    verifyPostalCode(fieldText(zipField));
    return std::nullopt;
}

// One look-up at a time: a second press while it runs waits for its answer.
void KTCheckoutShippingViewController::verifyPostalCode(const QString &postalCode)
{
    if (verifying)
        return;
    verifying = true;
    overlay = KTActivityOverlay::show(this, text(QT_TRANSLATE_NOOP("Savorlane", "SHIPPING_VERIFY_TITLE")),
                                      KTActivityOverlay::Background::Clear);
    KTServerDataManager::deliveryWindows(postalCode, [self = QPointer(this), postalCode](const std::shared_ptr<KTApiError> &error) {
        // The answer is moved to the main thread before it touches the screen, and the guarded
        // pointer is tested there, since the screen may be gone by the time the block runs.
        KTDispatch::mainAsync([self, postalCode, error] {
            if (!self)
                return;
            // Cleared before the outcome is examined, so an error or an outdated answer also
            // leaves the form ready for another press.
            self->verifying = false;
            if (self->overlay)
                self->overlay->remove(true);
            self->overlay = nullptr;
            if (error) {
                self->showAlert(text(QT_TRANSLATE_NOOP("Savorlane", "SHIPPING_ERROR_TITLE")),
                                text(QT_TRANSLATE_NOOP("Savorlane", "SHIPPING_DELIVERY_ERROR_MESSAGE")));
                return;
            }
            // The code was edited while the service looked at the old one: that answer is not its.
            if (fieldText(self->zipField) != postalCode)
                return;
            self->postalCodeVerified = true;
            self->performSegueWithIdentifier(QString::fromLatin1(kBillingSegue), self);
        });
    });
}

bool KTCheckoutShippingViewController::shouldPerformSegueWithIdentifier(const QString &identifier, QObject *sender)
{
    if (identifier != QLatin1String(kBillingSegue))
        return KTAddressFormViewController::shouldPerformSegueWithIdentifier(identifier, sender);
    // Only the submission moves on, once its checks and the postal code allow it.
    _submit();
    // The answer is false even when the checks pass, because _submit performs the segue itself,
    // now or after the look-up. Returning true would move on before the code is verified.
    return false;
}

void KTCheckoutShippingViewController::viewWillDisappear(bool animated)
{
    KTAddressFormViewController::viewWillDisappear(animated);
    // A null session means viewDidLoad never filled the fields, and saving them would overwrite
    // the stored address. Otherwise the entries are kept as they are, checked or not.
    if (!session)
        return;
    const auto user = session->user();
    readAddress(*user->shipping());
    user->shippingNotes = fieldText(notesField);
    user->save();
}
