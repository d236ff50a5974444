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
    : KTFormViewController(parent)
{
}

QVariantMap KTCheckoutShippingViewController::texts() const
{
    QVariantMap texts = addressTexts();
    texts.insert(QStringLiteral("notes"), text(QT_TRANSLATE_NOOP("Savorlane", "Delivery Notes")));
    return texts;
}

void KTCheckoutShippingViewController::setZip(QQuickItem *field)
{
    if (field == zipField)
        return;
    if (zipField)
        disconnect(zipField, nullptr, this, nullptr);
    zipField = field;
    // Any change of the postal code must go to the service again.
    if (zipField)
        connect(zipField, SIGNAL(textChanged()), this, SLOT(_onZipChanged()));
    emit fieldsChanged();
}

void KTCheckoutShippingViewController::viewDidLoad()
{
    KTFormViewController::viewDidLoad();
    session = KTDataManager::session();
    const auto user = session->user();
    const KTAddress &shipping = *user->shipping();
    setFieldText(firstField, shipping.firstName.value_or(QString()));
    setFieldText(lastField, shipping.lastName.value_or(QString()));
    setFieldText(streetField, shipping.street.value_or(QString()));
    setFieldText(street2Field, shipping.street2.value_or(QString()));
    setFieldText(cityField, shipping.city.value_or(QString()));
    setFieldText(stateInput, shipping.province.value_or(QString()));
    setFieldText(zipField, shipping.postalCode.value_or(QString()));
    setFieldText(phoneField, shipping.phone.value_or(QString()));
    setFieldText(notesField, user->shippingNotes.value_or(QString()));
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
        const int tag = rule.field ? rule.field->property("tag").toInt() : 0;
        return KTFormError{tag, text(QT_TRANSLATE_NOOP("Savorlane", "SHIPPING_ERROR_TITLE")), text(rule.message)};
    }
    return KTFormViewController::_validate();
}

std::optional<KTFormError> KTCheckoutShippingViewController::_submit()
{
    if (const auto error = _validate()) {
        showAlert(error->title, error->message);
        return error;
    }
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
        KTDispatch::mainAsync([self, postalCode, error] {
            if (!self)
                return;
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
        return KTFormViewController::shouldPerformSegueWithIdentifier(identifier, sender);
    // Only the submission moves on, once its checks and the postal code allow it.
    _submit();
    return false;
}

void KTCheckoutShippingViewController::viewWillDisappear(bool animated)
{
    KTFormViewController::viewWillDisappear(animated);
    if (!session)
        return;
    const auto user = session->user();
    KTAddress &shipping = *user->shipping();
    shipping.firstName = fieldText(firstField);
    shipping.lastName = fieldText(lastField);
    shipping.street = fieldText(streetField);
    shipping.street2 = fieldText(street2Field);
    shipping.city = fieldText(cityField);
    shipping.province = fieldText(stateInput);
    shipping.postalCode = fieldText(zipField);
    shipping.phone = fieldText(phoneField);
    user->shippingNotes = fieldText(notesField);
    user->save();
}
