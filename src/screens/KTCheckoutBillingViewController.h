#pragma once

#include "KTAddressFormViewController.h"

#include <QVariantMap>

#include <memory>

class KTSession;

// Checkout step 1: the cardholder, the card and the billing address, which can be the
// shipping address. Only the card's last four digits stay on the user; the whole card goes to
// the purchase manager for the order and nowhere else.
class KTCheckoutBillingViewController : public KTAddressFormViewController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *cc_num MEMBER ccNumField NOTIFY fieldsChanged)
    Q_PROPERTY(QQuickItem *cc_exp MEMBER ccExpField NOTIFY fieldsChanged)
    Q_PROPERTY(QQuickItem *cc_cvc MEMBER ccCvcField NOTIFY fieldsChanged)
    Q_PROPERTY(QQuickItem *billingAddressView READ billingAddressView WRITE setBillingAddressView NOTIFY fieldsChanged)
    Q_PROPERTY(bool isBillingSame READ isBillingSame WRITE setIsBillingSame NOTIFY billingSameChanged)
    Q_PROPERTY(QString billingSameImage READ billingSameImage NOTIFY billingSameChanged)
    // A Qt::EnterKeyType: Done while the CVC is the last field, Next otherwise.
    Q_PROPERTY(int cvcReturnKey READ cvcReturnKey NOTIFY billingSameChanged)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

public:
    static constexpr char kDeliverySegue[] = "SegueToCheckoutDelivery";
    // Room below the same-as-shipping switch when the address is hidden.
    static constexpr qreal kCollapsedContentPadding = 70;

    explicit KTCheckoutBillingViewController(QQuickItem *parent = nullptr);

    QQuickItem *billingAddressView() const { return addressView; }
    void setBillingAddressView(QQuickItem *view);
    bool isBillingSame() const { return billingSame; }
    void setIsBillingSame(bool same);
    QString billingSameImage() const;
    int cvcReturnKey() const;
    QVariantMap texts() const;

    // Why the delivery step cannot follow yet: the first failing check's message, or nothing.
    std::optional<QString> cardAndAddressError() const;
    bool shouldPerformSegueWithIdentifier(const QString &identifier, QObject *sender) override;
    Q_INVOKABLE void _onBillingSamePress();
    Q_INVOKABLE void _onSecondaryNext();
    // After a placed order the card is gone from the form too.
    void clearCardFields();

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void viewWillDisappear(bool animated) override;

signals:
    void billingSameChanged();

private:
    void applyContentHeight();

    QQuickItem *ccNumField = nullptr;
    QQuickItem *ccExpField = nullptr;
    QQuickItem *ccCvcField = nullptr;
    QQuickItem *addressView = nullptr;
    std::shared_ptr<KTSession> session;
    bool billingSame = true;
};
