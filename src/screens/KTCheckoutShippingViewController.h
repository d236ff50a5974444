#pragma once

#include "KTFormViewController.h"

#include <QPointer>
#include <QVariantMap>

#include <memory>

class KTActivityOverlay;
class KTSession;

// Checkout step 0: the shipping address and delivery notes, with the service's check that the
// postal code can be delivered to before the billing form follows.
class KTCheckoutShippingViewController : public KTFormViewController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *first MEMBER firstField NOTIFY fieldsChanged)
    Q_PROPERTY(QQuickItem *last MEMBER lastField NOTIFY fieldsChanged)
    Q_PROPERTY(QQuickItem *street MEMBER streetField NOTIFY fieldsChanged)
    Q_PROPERTY(QQuickItem *street2 MEMBER street2Field NOTIFY fieldsChanged)
    Q_PROPERTY(QQuickItem *city MEMBER cityField NOTIFY fieldsChanged)
    // Not `state`: that name is every item's own state in QML.
    Q_PROPERTY(QQuickItem *stateField MEMBER stateInput NOTIFY fieldsChanged)
    Q_PROPERTY(QQuickItem *zip READ zip WRITE setZip NOTIFY fieldsChanged)
    Q_PROPERTY(QQuickItem *phone MEMBER phoneField NOTIFY fieldsChanged)
    Q_PROPERTY(QQuickItem *notes MEMBER notesField NOTIFY fieldsChanged)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

public:
    static constexpr char kBillingSegue[] = "SegueToCheckoutBilling";

    explicit KTCheckoutShippingViewController(QQuickItem *parent = nullptr);

    QQuickItem *zip() const { return zipField; }
    void setZip(QQuickItem *field);
    QVariantMap texts() const;
    bool isPostalCodeVerified() const { return postalCodeVerified; }

    std::optional<KTFormError> _validate() override;
    std::optional<KTFormError> _submit() override;
    bool shouldPerformSegueWithIdentifier(const QString &identifier, QObject *sender) override;

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

signals:
    void fieldsChanged();

private slots:
    void _onZipChanged();

private:
    void verifyPostalCode(const QString &postalCode);

    QQuickItem *firstField = nullptr;
    QQuickItem *lastField = nullptr;
    QQuickItem *streetField = nullptr;
    QQuickItem *street2Field = nullptr;
    QQuickItem *cityField = nullptr;
    QQuickItem *stateInput = nullptr;
    QQuickItem *zipField = nullptr;
    QQuickItem *phoneField = nullptr;
    QQuickItem *notesField = nullptr;
    std::shared_ptr<KTSession> session;
    bool postalCodeVerified = false;
    bool verifying = false;
    QPointer<KTActivityOverlay> overlay;
};
