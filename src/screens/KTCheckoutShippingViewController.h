/*
 * Declares the shipping step on top of the shared address form and ties the postal code check to
 * that form's validation, submission, segue and zip field hooks. Two flags carry the state of the
 * check; other classes can read the verified one but cannot set it.
 */
#pragma once

#include "KTAddressFormViewController.h"

#include <QPointer>
#include <QVariantMap>

#include <memory>

class KTActivityOverlay;
class KTSession;

// Checkout step 0: the shipping address and delivery notes, with the service's check that the
// postal code can be delivered to before the billing form follows.
class KTCheckoutShippingViewController : public KTAddressFormViewController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *notes MEMBER notesField NOTIFY fieldsChanged)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

public:
    static constexpr char kBillingSegue[] = "SegueToCheckoutBilling";

    explicit KTCheckoutShippingViewController(QQuickItem *parent = nullptr);

    QVariantMap texts() const;
    bool isPostalCodeVerified() const { return postalCodeVerified; }

    std::optional<KTFormError> _validate() override;
    std::optional<KTFormError> _submit() override;
    bool shouldPerformSegueWithIdentifier(const QString &identifier, QObject *sender) override;

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

protected:
    void zipFieldReplaced(QQuickItem *previous) override;

private slots:
    void _onZipChanged();

private:
    void verifyPostalCode(const QString &postalCode);

    // Written straight by the notes property, as MEMBER needs no setter, and null until QML
    // assigns the field.
    QQuickItem *notesField = nullptr;
    std::shared_ptr<KTSession> session;
    bool postalCodeVerified = false;
    bool verifying = false;
    QPointer<KTActivityOverlay> overlay;
};
