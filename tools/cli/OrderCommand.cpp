/*
 * Places an order for a recipe's ingredient kit from a JSON file. readOrder turns the file into an
 * OrderRequest, prepare moves that into the cart, the session's user and the payment details, and
 * the command then looks up delivery windows, applies a promotion and checks out. The cart and the
 * user are shared application state, so the steps depend on their order: the postal code comes
 * from prepare, and the window index means nothing until the lookup has answered.
 */
#include "CliSupport.h"

#include "account/KTSession.h"
#include "core/KTDataManager.h"
#include "model/KTPantry.h"
#include "model/KTRecipe.h"
#include "account/KTDeliveryWindow.h"
#include "ordering/KTPurchaseManager.h"
#include "server/KTServerDataManager.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// The order file after checking: the recipe is not empty, the window is not negative and the day
// is valid. Whether the recipe, the products and the window exist is only settled later.
struct OrderRequest {
    QString recipe;
    QStringList pantry;
    QVariantMap shipping, billing;
    std::optional<QString> notes, promo;
    QString cardNumber, cardExpiration, cardCvc;
    int window = 0;
    QDateTime day;
};

// Gives nothing on failure and puts the reason in `problem`, which the caller prints; on success
// `problem` is left untouched.
std::optional<OrderRequest> readOrder(const QString &path, QString &problem)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        problem = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    QJsonParseError error{};
    // Valid JSON that is not an object, such as an array, gives an empty object here and so ends
    // in the missing "recipe" message.
    const QJsonObject json = QJsonDocument::fromJson(file.readAll(), &error).object();
    if (error.error != QJsonParseError::NoError) {
        problem = QStringLiteral("%1 is not JSON: %2").arg(path, error.errorString());
        return std::nullopt;
    }
    OrderRequest order;
    order.recipe = json.value(QStringLiteral("recipe")).toString();
    // A missing or non-array "pantry" gives no turns of the loop, so the order is for the kit
    // alone.
    for (const QJsonValue &uuid : json.value(QStringLiteral("pantry")).toArray())
        order.pantry.append(uuid.toString());
    order.shipping = json.value(QStringLiteral("shipping")).toObject().toVariantMap();
    order.billing = json.value(QStringLiteral("billing")).toObject().toVariantMap();
    // Only a string sets the field, so an absent or null value stays distinct from an empty text;
    // the same goes for "promo".
    if (json.value(QStringLiteral("notes")).isString())
        order.notes = json.value(QStringLiteral("notes")).toString();
    if (json.value(QStringLiteral("promo")).isString())
        order.promo = json.value(QStringLiteral("promo")).toString();
    const QJsonObject card = json.value(QStringLiteral("card")).toObject();
    order.cardNumber = card.value(QStringLiteral("number")).toString();
    order.cardExpiration = card.value(QStringLiteral("expiration")).toString();
    order.cardCvc = card.value(QStringLiteral("cvc")).toString();
    if (order.recipe.isEmpty()) {
        problem = QStringLiteral("%1 names no \"recipe\"").arg(path);
        return std::nullopt;
    }
    // Absent, the first window and tomorrow; present, they must say exactly which.
    const QJsonValue window = json.value(QStringLiteral("window"));
    // toInt falls back to -1 for anything that is not a whole number, so "2" in quotes or 1.5 is
    // rejected below instead of quietly choosing the first window.
    order.window = window.isUndefined() ? 0 : window.toInt(-1);
    if (order.window < 0) {
        problem = QStringLiteral("%1: \"window\" is not an index of the delivery windows").arg(path);
        return std::nullopt;
    }
    const QJsonValue date = json.value(QStringLiteral("delivery_date"));
    const QDate day = date.isUndefined() ? QDate::currentDate().addDays(1)
                                         : QDate::fromString(date.toString(), QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid()) {
        problem = QStringLiteral("%1: \"delivery_date\" is not a date of the form YYYY-MM-DD").arg(path);
        return std::nullopt;
    }
    // Midnight UTC of the chosen calendar day; the default "tomorrow" is counted from the local
    // date.
    order.day = QDateTime(day, QTime(0, 0), Qt::UTC);
    return order;
}

// Fills the cart, the addresses and the card exactly as the order screens do.
QString prepare(const OrderRequest &order)
{
    // Gives an empty string on success, otherwise the message to print. The recipe is looked up
    // first, so an unknown one leaves the cart as it was.
    const auto recipe = KTRecipe::byId(order.recipe);
    if (!recipe)
        return QStringLiteral("no recipe \"%1\" in the catalogue (run sync first)").arg(order.recipe);
    // Starts from an empty cart, so that nothing added earlier is ordered along.
    KTPurchaseManager::emptyCart();
    KTPurchaseManager::addToCart(recipe, 1);
    for (const QString &uuid : order.pantry) {
        const auto product = KTPantry::byUuid(uuid);
        if (!product)
            return QStringLiteral("no pantry product \"%1\"").arg(uuid);
        KTPurchaseManager::addToCart(product, 1);
    }
    const auto user = KTDataManager::session()->user();
    user->shipping()->fromDictionary(order.shipping);
    // Without a billing address the shipping address serves for both.
    user->billing()->fromDictionary(order.billing.isEmpty() ? order.shipping : order.billing);
    // Taken from the address just filled in; the window lookup in the order command uses this
    // value.
    user->postalCode = user->shipping()->postalCode;
    // Assigned even when unset, which clears the notes of an earlier order.
    user->shippingNotes = order.notes;
    user->save();
    // "04/30" becomes the list "04", "30", the form in which the expiry is handed over.
    const QStringList expiry = order.cardExpiration.split(QLatin1Char('/'));
    KTPurchaseManager::paymentInfo(QVariantMap{{QStringLiteral("cc_num"), order.cardNumber},
                                               {QStringLiteral("cc_cvc"), order.cardCvc},
                                               {QStringLiteral("cc_exp"), expiry}});
    return {};
}
}

int Cli::order(const QStringList &arguments)
{
    if (arguments.size() != 1)
        return fail(QStringLiteral("usage: savorlane-cli order ORDER.json"));
    // Tested before the file is read, so that nothing is changed for someone who is not signed in.
    if (!KTDataManager::isLoggedIn())
        return fail(QStringLiteral("sign in first (savorlane-cli login EMAIL PASSWORD)"));
    QString problem;
    const auto request = readOrder(arguments.at(0), problem);
    if (!request)
        return fail(problem);
    // The same string now carries prepare's answer, where empty means success.
    problem = prepare(*request);
    if (!problem.isEmpty())
        return fail(problem);

    const auto user = KTDataManager::session()->user();
    const QString postalCode = user->postalCode.value_or(QString());
    // A nonzero result means the failure line is already out, so it is returned as it is.
    if (const int failed = awaitEndpoint(QStringLiteral("looking up delivery windows for %1").arg(postalCode),
                                         [&](auto done) { KTServerDataManager::deliveryWindows(postalCode, done); }, [] { return 0; }))
        return failed;
    // The index counts from 0: with 2 windows on offer, 0 and 1 pass and 2 is refused. Negative
    // values were ruled out while reading the file.
    if (request->window >= user->deliveryWindows.size())
        return fail(QStringLiteral("window %1 does not exist: %2 offers %3").arg(request->window).arg(postalCode).arg(user->deliveryWindows.size()));
    const auto window = user->deliveryWindows.at(request->window);
    if (request->promo) {
        if (const int failed = awaitEndpoint(QStringLiteral("looking up the promotion code %1").arg(*request->promo),
                                             [&](auto done) { KTServerDataManager::discount(*request->promo, done); }, [] { return 0; }))
            return failed;
        KTPurchaseManager::discount(user->discount);
    }
    // Read after the promotion has been applied and before checkout, so the printed figure does
    // not depend on what checkout does to the cart.
    const float total = KTPurchaseManager::cartTotal();
    // Unset means no answer, false means refused; a refusal may come without an error, hence the
    // fallback text below.
    std::optional<bool> ordered;
    std::shared_ptr<KTApiError> failure;
    KTPurchaseManager::checkoutAndDeliverOn(request->day, *window, [&](bool success, const std::shared_ptr<KTApiError> &error) {
        ordered = success;
        failure = error;
    });
    if (!waitForIdle() || !ordered)
        return fail(QStringLiteral("the order failed: no answer from the service"));
    if (!*ordered)
        return fail(QStringLiteral("the order failed: %1").arg(failure ? describe(failure) : QStringLiteral("refused")));
    return printJson(QJsonObject{{QStringLiteral("ordered"), true},
                                 {QStringLiteral("total"), double(total)},
                                 {QStringLiteral("window"), window->desc().value_or(QString())}});
}
