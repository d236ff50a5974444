/*
 * Holds the eight form fields that the shipping and billing screens share and moves their text to
 * and from an address. A subclass calls showAddress when it loads and readAddress when it is about
 * to disappear; nothing here calls either. Replacing the postal-code field also runs a virtual
 * hook, so a subclass can watch whichever field is in use.
 */
#include "KTAddressFormViewController.h"

#include "account/KTAddress.h"
#include "platform/KTLocalized.h"

KTAddressFormViewController::KTAddressFormViewController(QQuickItem *parent)
    : KTFormViewController(parent)
{
}

void KTAddressFormViewController::setZip(QQuickItem *field)
{
    if (field == zipField)
        return;
    QQuickItem *previous = zipField;
    zipField = field;
    // The new field is already stored, so an override finds it in zipField and the old one in the
    // argument. The signal comes last, once the override has moved its connections.
    zipFieldReplaced(previous);
    emit fieldsChanged();
}

void KTAddressFormViewController::zipFieldReplaced(QQuickItem *)
{
}

QVariantMap KTAddressFormViewController::addressTexts()
{
    const auto text = [](const char *key) { return KTLocalized::string(key); };
    return {
        {QStringLiteral("firstName"), text(QT_TRANSLATE_NOOP("Savorlane", "First Name"))},
        {QStringLiteral("lastName"), text(QT_TRANSLATE_NOOP("Savorlane", "Last Name"))},
        {QStringLiteral("street"), text(QT_TRANSLATE_NOOP("Savorlane", "Street Address"))},
        {QStringLiteral("street2"), text(QT_TRANSLATE_NOOP("Savorlane", "Apt, Suite"))},
        {QStringLiteral("city"), text(QT_TRANSLATE_NOOP("Savorlane", "City"))},
        {QStringLiteral("state"), text(QT_TRANSLATE_NOOP("Savorlane", "State"))},
        {QStringLiteral("zip"), text(QT_TRANSLATE_NOOP("Savorlane", "Zip"))},
        {QStringLiteral("phone"), text(QT_TRANSLATE_NOOP("Savorlane", "Phone"))},
        {QStringLiteral("next"), text(QT_TRANSLATE_NOOP("Savorlane", "Next"))},
    };
}

void KTAddressFormViewController::showAddress(const KTAddress &address)
{
    // A missing value is written as empty text, so nothing of an earlier address stays behind in a
    // field.
    setFieldText(streetField, address.street.value_or(QString()));
    setFieldText(street2Field, address.street2.value_or(QString()));
    setFieldText(cityField, address.city.value_or(QString()));
    setFieldText(stateInput, address.province.value_or(QString()));
    setFieldText(zipField, address.postalCode.value_or(QString()));
    setFieldText(phoneField, address.phone.value_or(QString()));
}

void KTAddressFormViewController::readAddress(KTAddress &address) const
{
    // A blank field leaves its member set to an empty string, so readers must test for empty text
    // and not only for a missing value.
    address.firstName = fieldText(firstField);
    address.lastName = fieldText(lastField);
    address.street = fieldText(streetField);
    address.street2 = fieldText(street2Field);
    address.city = fieldText(cityField);
    address.province = fieldText(stateInput);
    address.postalCode = fieldText(zipField);
    address.phone = fieldText(phoneField);
}
