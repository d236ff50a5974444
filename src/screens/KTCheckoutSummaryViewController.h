#pragma once

#include "presentation/KTAlertView.h"
#include "presentation/KTBaseViewController.h"

#include <QPointer>
#include <QVariantMap>

class KTActivityOverlay;

// The order summary beside the checkout steps: what is ordered, the total in whole dollars,
// the discount, and the entry of a promotion code.
class KTCheckoutSummaryViewController : public KTBaseViewController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString lineItemLabel READ lineItemLabel NOTIFY summaryChanged)
    Q_PROPERTY(QString lineItemDetails READ lineItemDetails NOTIFY summaryChanged)
    // The line shows the discounted total too, so it is the total.
    Q_PROPERTY(QString lineItemPrice READ lineItemPrice NOTIFY totalChanged)
    Q_PROPERTY(QString totalPrice READ totalPrice NOTIFY totalChanged)
    Q_PROPERTY(QString discountButtonTitle READ discountButtonTitle NOTIFY totalChanged)
    Q_PROPERTY(QString discountLabel READ discountLabel NOTIFY totalChanged)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

public:
    explicit KTCheckoutSummaryViewController(QQuickItem *parent = nullptr);

    QString lineItemLabel() const { return itemLabel; }
    QString lineItemDetails() const { return itemDetails; }
    QString lineItemPrice() const { return total; }
    QString totalPrice() const { return total; }
    QString discountButtonTitle() const { return promoTitle; }
    QString discountLabel() const { return discountText; }
    QVariantMap texts() const;
    // The promotion-code entry on screen, if any.
    KTAlertView *promoAlert() const { return promo; }

    void viewWillAppear(bool animated) override;
    // Re-reads the cart: what is ordered and the totals.
    void refresh();
    void _updateTotal();
    Q_INVOKABLE void _onPromoPress();
    // What the entry's OK does with the entered code.
    void applyPromoCode(const QString &entered);

signals:
    void summaryChanged();
    void totalChanged();

private:
    void lookUp(const QString &code);

    QString itemLabel;
    QString itemDetails;
    QString total;
    QString promoTitle;
    QString discountText;
    QPointer<KTAlertView> promo;
    QPointer<KTActivityOverlay> overlay;
    // Each look-up's number: only the newest one's answer applies.
    quint64 lookUps = 0;
};
