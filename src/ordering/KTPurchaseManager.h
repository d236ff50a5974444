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
    // The total less the discount, never below 0 (a fixed discount larger than the cart).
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
    // memory only, and only until it is used: it is cleared after a placed order and on
    // logout, and screens clear it when a new recipe starts a new order.
    static std::optional<QVariantMap> paymentInfo();
    static void paymentInfo(const std::optional<QVariantMap> &info);
    static void clearPaymentInfo();

    // The order body sent to the server for the current cart.
    static QVariantMap orderBody(const QDateTime &day, const KTDeliveryWindow &window);
    // Sends the order once: while one submission waits for its answer, another call sends
    // nothing and its completion is never called (so no second alert shows). Signed out, the
    // completion gets (false, no error) at once and nothing is sent.
    static void checkoutAndDeliverOn(const QDateTime &day, const KTDeliveryWindow &window, Completion done);
    static void checkoutAndDeliverOn(const QDateTime &day, const KTDeliveryWindow &window);
    // Whether a submission is waiting for the service's answer.
    static bool isCheckingOut();

    static void setAlertPresenter(AlertPresenter presenter);
    static void _cartUpdate();

private:
    KTPurchaseManager();
    static KTPurchaseManager &shared();
    static qsizetype indexOf(const std::shared_ptr<KTProduct> &product);

    QList<std::shared_ptr<KTLineItem>> items;
    std::shared_ptr<KTDiscount> currentDiscount;
    std::optional<QVariantMap> payment;
    AlertPresenter presentAlert;
    bool checkingOut = false;
};
