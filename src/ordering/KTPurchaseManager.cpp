/*
 * Keeps the cart, discount and card data of one order in a single instance, created on first use,
 * and turns them into a checkout request. The static methods reach that state through shared().
 * Adding, removing and emptying change the item list first and post the cart notification
 * afterwards, so listeners read the new state. Totals are not stored but computed from the items
 * and the discount on each call. A checkout sends the state as it is at that moment, keeps a
 * second one out until the answer arrives, and clears cart and card only on success.
 */
#include "KTPurchaseManager.h"

#include "account/KTDeliveryWindow.h"
#include "account/KTDiscount.h"
#include "KTLineItem.h"
#include "account/KTSession.h"
#include "core/KTDataManager.h"
#include "utilities/KTGeneralUtilities.h"
#include "model/KTProduct.h"
#include "platform/KTLocalized.h"
#include "platform/KTNotificationCenter.h"
#include "server/KTServerDataManager.h"

#include <QMutex>

const QString KTPurchaseManager::kCartUpdateNotification = QStringLiteral("onCartUpdate");
const QString KTPurchaseManager::kLineItemAddNotification = QStringLiteral("onLineItemAdd");

namespace {
QMutex instanceLock;
KTPurchaseManager *instance = nullptr;
}

KTPurchaseManager *KTPurchaseManager::initialize()
{
    // The lock covers the creation of the instance, not its fields. It is held while the
    // constructor runs and QMutex is not recursive by default, so the constructor must not call
    // shared() itself.
    QMutexLocker locker(&instanceLock);
    if (!instance)
        instance = new KTPurchaseManager();
    return instance;
}

KTPurchaseManager::KTPurchaseManager()
{
    // The card belongs to the user who typed it; it leaves with them.
    KTNotificationCenter::defaultCenter().addObserver(this, KTServerDataManager::kSignedOutNotification, nullptr,
                                                      [](const KTNotification &) { clearPaymentInfo(); });
}

KTPurchaseManager &KTPurchaseManager::shared()
{
    return *initialize();
}

void KTPurchaseManager::cleanup()
{
}

QList<std::shared_ptr<KTLineItem>> KTPurchaseManager::cart()
{
    return shared().items;
}

int KTPurchaseManager::cartSize()
{
    return int(shared().items.size());
}

// The sum before any discount, from which cartTotal() and discountAmount() start. An item without
// a product adds nothing.
float KTPurchaseManager::_cartTotal()
{
    float total = 0;
    for (const auto &item : shared().items)
        total += item->product() ? item->product()->lineitem_price() : 0.0f;
    return total;
}

float KTPurchaseManager::cartTotal()
{
    const float total = _cartTotal();
    // The floor matters for a fixed discount larger than the cart: 20.00 less 25.00 gives 0, not
    // -5.00.
    return shared().currentDiscount ? qMax(0.0f, total - discountAmount(total)) : total;
}

float KTPurchaseManager::discountAmount()
{
    return discountAmount(_cartTotal());
}

float KTPurchaseManager::discountAmount(float total)
{
    const auto &current = shared().currentDiscount;
    if (!current)
        return 0;
    // For this type amount() is in hundredths, so 500 takes off 5.00 whatever the total is.
    if (current->type() == KTDiscount::kFixedAmount)
        return float(double(current->amount()) / 100.0);
    // For this type amount() is a percentage: 15 on a total of 40.00 takes off 6.00.
    if (current->type() == KTDiscount::kPercentage)
        return float(double(total) * (double(current->amount()) / 100.0));
    return 0;
}

std::shared_ptr<KTDiscount> KTPurchaseManager::discount()
{
    return shared().currentDiscount;
}

// A null pointer removes the discount. No cart notification is posted here, so a caller that shows
// totals has to refresh them itself.
void KTPurchaseManager::discount(const std::shared_ptr<KTDiscount> &discount)
{
    shared().currentDiscount = discount;
}

// Products are compared with isEqualToObject(), not by address, so another object for the same
// product is found too. A null product matches nothing and gives -1, as does an empty cart.
qsizetype KTPurchaseManager::indexOf(const std::shared_ptr<KTProduct> &product)
{
    const auto &items = shared().items;
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        const auto &candidate = items.at(i)->product();
        if (candidate && product && candidate->isEqualToObject(product.get()))
            return i;
    }
    return -1;
}

// A product already in the cart is replaced, not added up: with 2 in the cart, adding 3 leaves one
// item of 3, moved to the end. Listeners then get a cart update for the removal, the item
// notification, and a second cart update.
void KTPurchaseManager::addToCart(const std::shared_ptr<KTProduct> &product, int quantity)
{
    removeFromCart(product);
    auto item = std::make_shared<KTLineItem>(product, quantity);
    shared().items.append(item);
    KTNotificationCenter::defaultCenter().post(kLineItemAddNotification, item.get());
    _cartUpdate();
}

void KTPurchaseManager::removeFromCart(const std::shared_ptr<KTProduct> &product)
{
    const qsizetype index = indexOf(product);
    // An absent product changes nothing, so no update is posted.
    if (index < 0)
        return;
    shared().items.removeAt(index);
    _cartUpdate();
}

void KTPurchaseManager::emptyCart()
{
    shared().items.clear();
    // The discount goes with the items, and the update follows both, so no listener sees an empty
    // cart with the old discount.
    shared().currentDiscount = nullptr;
    _cartUpdate();
}

bool KTPurchaseManager::inCart(const std::shared_ptr<KTProduct> &product)
{
    return indexOf(product) >= 0;
}

std::shared_ptr<KTLineItem> KTPurchaseManager::lineItemForRecipe(const std::shared_ptr<KTProduct> &product)
{
    const qsizetype index = indexOf(product);
    return index < 0 ? nullptr : shared().items.at(index);
}

std::optional<QVariantMap> KTPurchaseManager::paymentInfo()
{
    return shared().payment;
}

void KTPurchaseManager::paymentInfo(const std::optional<QVariantMap> &info)
{
    shared().payment = info;
}

void KTPurchaseManager::clearPaymentInfo()
{
    shared().payment = std::nullopt;
}

bool KTPurchaseManager::isCheckingOut()
{
    return shared().checkingOut;
}

void KTPurchaseManager::_cartUpdate()
{
    KTNotificationCenter::defaultCenter().post(kCartUpdateNotification, &shared());
}

void KTPurchaseManager::setAlertPresenter(AlertPresenter presenter)
{
    shared().presentAlert = std::move(presenter);
}

// Needs a session user, because the addresses are read straight from it; checkoutAndDeliverOn()
// tests the login before calling this.
QVariantMap KTPurchaseManager::orderBody(const QDateTime &day, const KTDeliveryWindow &window)
{
    const auto user = KTDataManager::session()->user();
    QVariantList lines;
    const auto &items = shared().items;
    // Lines are sent newest first: items added as A, B, C go out as C, B, A.
    for (auto it = items.crbegin(); it != items.crend(); ++it) {
        const auto &product = (*it)->product();
        lines.append(QVariantMap{{QStringLiteral("__type__"), QStringLiteral("LineItem")},
                                 {QStringLiteral("product_variant"),
                                  KTGeneralUtilities::formatValue(product ? product->lineitem_uuid() : std::nullopt)},
                                 {QStringLiteral("quantity"), 1}});
    }
    const auto &current = shared().currentDiscount;
    const QVariantMap order{
        {QStringLiteral("__type__"), QStringLiteral("Order")},
        {QStringLiteral("delivery_window"), KTGeneralUtilities::formatValue(window.ID())},
        {QStringLiteral("delivery_date"), QVariantMap{{QStringLiteral("__type__"), QStringLiteral("date")},
                                                      {QStringLiteral("data"), KTGeneralUtilities::dateToString(day)}}},
        {QStringLiteral("discount"), KTGeneralUtilities::formatValue(current ? current->uuid() : std::nullopt)},
        {QStringLiteral("billing_address"), user->billing()->toDictionary()},
        {QStringLiteral("line_items"), lines},
        {QStringLiteral("shipping_address"), user->shipping()->toDictionary()},
        {QStringLiteral("shipping_notes"), KTGeneralUtilities::formatValue(user->shippingNotes)},
    };
    const auto &payment = shared().payment;
    // The payment key is present even without card data, then holding an explicit null.
    return {{QStringLiteral("order"), order},
            {QStringLiteral("payment"), payment ? QVariant(*payment) : QVariant::fromValue(nullptr)}};
}

// Without a login, done is called at once with false and no error. While another checkout is
// running, the call is dropped and its done is never called.
void KTPurchaseManager::checkoutAndDeliverOn(const QDateTime &day, const KTDeliveryWindow &window, Completion done)
{
    if (!KTDataManager::session()->isLoggedIn()) {
        if (done)
            done(false, nullptr);
        return;
    }
    if (shared().checkingOut)
        return;
    // Set before the request is handed over, so that the answer, however early, is what resets it.
    shared().checkingOut = true;
    const bool withCompletion = bool(done);
    KTServerDataManager::checkout(orderBody(day, window), [done = std::move(done), withCompletion](const auto &error) {
        // Reset on failure as well, and before done runs, so that done can start a new attempt.
        // After a failure the cart and card are still there for it.
        shared().checkingOut = false;
        // A placed order leaves nothing in the cart and no card, whoever waits for the answer.
        if (!error) {
            emptyCart();
            clearPaymentInfo();
        }
        if (!withCompletion)
            return;
        // Runs after the clearing above, so on success done finds an empty cart and no discount.
        done(!error, error);
        const auto &present = shared().presentAlert;
        if (!error && present)
            present(KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "CHECKOUT_SUCCESS_TITLE")),
                    KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "CHECKOUT_SUCCESS_MESSAGE")),
                    KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "OK")));
    });
}

void KTPurchaseManager::checkoutAndDeliverOn(const QDateTime &day, const KTDeliveryWindow &window)
{
    // With no completion the confirmation alert is not shown either; a successful order shows only
    // through the cart update that emptyCart() posts.
    checkoutAndDeliverOn(day, window, nullptr);
}
