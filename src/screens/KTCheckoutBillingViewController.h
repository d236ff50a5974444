#pragma once

#include "KTFormViewController.h"

#include <QVariantMap>

#include <memory>

class KTAddress;
class KTSession;

// Checkout step 1: the cardholder, the card and the billing address, which can be the
// shipping address. Only the card's last four digits stay on the user; the whole card goes to
// the purchase manager for the order and nowhere else.
class KTCheckoutBillingViewController : public KTFormViewController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *first MEMBER firstField NOTIFY fieldsChanged)
    Q_PROPERTY(QQuickItem *last MEMBER lastField NOTIFY fieldsChanged)
    Q_PROPERTY(QQuickItem *cc_num MEMBER ccNumField NOTIFY fieldsChanged)
    Q_PROPERTY(QQuickItem *cc_exp MEMBER ccExpField NOTIFY fieldsChanged)
    Q_PROPERTY(QQuickItem *cc_cvc MEMBER ccCvcField NOTIFY fieldsChanged)
    Q_PROPERTY(QQuickItem *street MEMBER streetField NOTIFY fieldsChanged)
    Q_PROPERTY(QQuickItem *street2 MEMBER street2Field NOTIFY fieldsChanged)
    Q_PROPERTY(QQuickItem *city MEMBER cityField NOTIFY fieldsChanged)
    // Not `state`: that name is every item's own state in QML.
    Q_PROPERTY(QQuickItem *stateField MEMBER stateInput NOTIFY fieldsChanged)
    Q_PROPERTY(QQuickItem *zip MEMBER zipField NOTIFY fieldsChanged)
    Q_PROPERTY(QQuickItem *phone MEMBER phoneField NOTIFY fieldsChanged)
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
    void fieldsChanged();

private:
    void fillAddress(const KTAddress &address);
    void applyContentHeight();

    QQuickItem *firstField = nullptr;
    QQuickItem *lastField = nullptr;
    QQuickItem *ccNumField = nullptr;
    QQuickItem *ccExpField = nullptr;
    QQuickItem *ccCvcField = nullptr;
    QQuickItem *streetField = nullptr;
    QQuickItem *street2Field = nullptr;
    QQuickItem *cityField = nullptr;
    QQuickItem *stateInput = nullptr;
    QQuickItem *zipField = nullptr;
    QQuickItem *phoneField = nullptr;
    QQuickItem *addressView = nullptr;
    std::shared_ptr<KTSession> session;
    bool billingSame = true;
};
