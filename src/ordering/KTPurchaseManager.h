#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class KTApiError;
class KTDeliveryWindow;
class KTDiscount;
class KTLineItem;
class KTProduct;

// The cart of one ingredient-kit order and the order submission. Class operations over one
// shared instance, used from the main thread.
class KTPurchaseManager
{
public:
    static const QString kCartUpdateNotification;
    static const QString kLineItemAddNotification;
    using Completion = std::function<void(bool success, const std::shared_ptr<KTApiError> &error)>;
    // Shows the confirmation after a successful order: title, message, button.
    using AlertPresenter = std::function<void(const QString &, const QString &, const QString &)>;

    static KTPurchaseManager *initialize();
    static void cleanup();

    static QList<std::shared_ptr<KTLineItem>> cart();
    static int cartSize();
    static float _cartTotal();
    static float cartTotal();
    static float discountAmount();
    static float discountAmount(float total);
    static std::shared_ptr<KTDiscount> discount();
    static void discount(const std::shared_ptr<KTDiscount> &discount);

    static void addToCart(const std::shared_ptr<KTProduct> &product, int quantity);
    static void removeFromCart(const std::shared_ptr<KTProduct> &product);
    static void emptyCart();
    static bool inCart(const std::shared_ptr<KTProduct> &product);
    static std::shared_ptr<KTLineItem> lineItemForRecipe(const std::shared_ptr<KTProduct> &product);

    // Card data of the billing form: "cc_num", "cc_cvc", "cc_exp" (month and year). Kept in
    // memory only.
    static std::optional<QVariantMap> paymentInfo();
    static void paymentInfo(const std::optional<QVariantMap> &info);
    static void clearPaymentInfo() { shared().payment.reset(); }

    // The order body sent to the server for the current cart.
    static QVariantMap orderBody(const QDateTime &day, const KTDeliveryWindow &window);
    static void checkoutAndDeliverOn(const QDateTime &day, const KTDeliveryWindow &window, Completion done);
    static void checkoutAndDeliverOn(const QDateTime &day, const KTDeliveryWindow &window);

    static void setAlertPresenter(AlertPresenter presenter);
    static void _cartUpdate();

private:
    KTPurchaseManager() = default;
    static KTPurchaseManager &shared();
    static qsizetype indexOf(const std::shared_ptr<KTProduct> &product);

    QList<std::shared_ptr<KTLineItem>> items;
    std::shared_ptr<KTDiscount> currentDiscount;
    std::optional<QVariantMap> payment;
    AlertPresenter presentAlert;
};
