/*
 * Decides whether an order may be placed, returning the first error found or nothing when it
 * passes. checkOrder runs the steps in a fixed order: discount, window, addresses, delivery, line
 * items and last the card. That order fixes which error a client sees when several things are
 * wrong, and later steps build on earlier ones. Nothing is stored or changed here; the catalogue
 * is only queried, and today's date is passed in by the caller.
 */
#include "Checkout.h"

#include "Catalogue.h"
#include "Json.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace devserver {
namespace {
// The property is a payment field such as "cc_num", so a client can point at the input concerned.
// The context is null, so the refused value is not echoed back.
ApiError cardError(const QString &property, const QString &message)
{
    return {402, QStringLiteral("CreditCardError"), message, QJsonValue::Null, property};
}

// The Luhn checksum, taken from the right with every second digit doubled. For "59": 9 is added as
// it is, 5 doubles to 10 and counts as 1, and the sum 10 passes. The text must hold digits only;
// checkCard makes sure of that first.
bool passesLuhn(const QString &digits)
{
    int sum = 0;
    bool doubled = false;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        int digit = digits.at(i).digitValue();
        // The assignment inside the condition doubles the digit even when no 9 is subtracted: 4
        // becomes 8 and stays, 7 becomes 14 and then 5.
        if (doubled && (digit *= 2) > 9)
            digit -= 9;
        sum += digit;
        doubled = !doubled;
    }
    return sum % 10 == 0;
}

std::optional<ApiError> checkLineItems(const QJsonValue &items, const Catalogue &catalogue)
{
    const QString property = QStringLiteral("line_items");
    // Covers a missing list, a value that is not an array and an empty array alike.
    if (!items.isArray() || items.toArray().isEmpty())
        return validationError(property, QStringLiteral("The order has no line items."));
    for (const QJsonValue &value : items.toArray()) {
        const QJsonObject item = value.toObject();
        if (!catalogue.offersVariant(item.value(QStringLiteral("product_variant")).toString()))
            return validationError(property, QStringLiteral("A line item names no product on sale."));
        const QJsonValue quantity = item.value(QStringLiteral("quantity"));
        // JSON numbers may be fractions. toInteger falls back to 0 for 2.5, which then differs
        // from the number and is refused; 2.0 passes as 2, while 0 and -1 fail the last test. A
        // quantity sent as text is refused by isDouble.
        if (!quantity.isDouble() || quantity.toDouble() != double(quantity.toInteger()) || quantity.toInteger() < 1)
            return validationError(property, QStringLiteral("A line item has no whole, positive quantity."));
    }
    return std::nullopt;
}

// The payment: "cc_num", "cc_exp" (month and year, as two texts) and "cc_cvc".
std::optional<ApiError> checkCard(const QJsonObject &payment, QDate today)
{
    // The number must be JSON text; a numeric value reads as an empty string and fails the digit
    // rule. Spaces and hyphens are dropped, so "1234 5678" is judged as "12345678".
    QString number = payment.value(QStringLiteral("cc_num")).toString();
    number.remove(QRegularExpression(QStringLiteral("[ -]")));
    static const QRegularExpression cardDigits(QStringLiteral("^[0-9]{12,19}$"));
    if (!cardDigits.match(number).hasMatch() || !passesLuhn(number))
        return cardError(QStringLiteral("cc_num"), QStringLiteral("The card number is not valid."));

    // Reading elements 0 and 1 before the size is checked is fine, as QJsonArray::at gives an
    // undefined value out of range, which becomes an empty text.
    const QJsonArray expiry = payment.value(QStringLiteral("cc_exp")).toArray();
    // Months need both digits: "06" matches, "6" and "13" do not.
    static const QRegularExpression twoDigits(QStringLiteral("^(0[1-9]|1[0-2])$"));
    static const QRegularExpression yearDigits(QStringLiteral("^([0-9]{2}|[0-9]{4})$"));
    const QString monthText = expiry.at(0).toString(), yearText = expiry.at(1).toString();
    if (expiry.size() != 2 || !twoDigits.match(monthText).hasMatch() || !yearDigits.match(yearText).hasMatch())
        return cardError(QStringLiteral("cc_exp"), QStringLiteral("The expiry date must read MM/YY."));
    // A card is good until the end of its expiry month.
    const int month = monthText.toInt();
    // Two-digit years are put in the 2000s: "27" becomes 2027. Four digits are taken as they are.
    const int year = yearText.size() == 2 ? 2000 + yearText.toInt() : yearText.toInt();
    // With today in June 2025, "06" and "25" still pass, while "05" and "25" have expired. The
    // month matters only when the years are equal.
    if (year < today.year() || (year == today.year() && month < today.month()))
        return cardError(QStringLiteral("cc_exp"), QStringLiteral("The card has expired."));

    static const QRegularExpression securityCode(QStringLiteral("^[0-9]{3,4}$"));
    if (!securityCode.match(payment.value(QStringLiteral("cc_cvc")).toString()).hasMatch())
        return cardError(QStringLiteral("cc_cvc"), QStringLiteral("The security code is not valid."));

    // The test cards are compared last and with separators removed, so they give their special
    // answers only when the number, expiry and security code are all well formed.
    if (number == QLatin1String(declinedTestCard))
        return ApiError{402, QStringLiteral("PaymentProcessingError"), QStringLiteral("The card was declined.")};
    if (number == QLatin1String(refusedCodeTestCard))
        return cardError(QStringLiteral("cc_cvc"), QStringLiteral("The card's security code was refused."));
    return std::nullopt;
}

// "shipping_address" as a message says it: "shipping address".
QString spoken(QString key)
{
    // The key is taken by value because replace changes it in place; the caller still needs the
    // underscores for the error's property.
    return key.replace(QLatin1Char('_'), QLatin1Char(' '));
}

// The address at `key` of the order: a named person at a street, city, state and postal code.
std::optional<ApiError> checkAddress(const QJsonObject &order, const QString &key)
{
    // An absent address, a null and a value of another type all end here.
    if (!order.value(key).isObject())
        return validationError(key, QStringLiteral("The order has no %1.").arg(spoken(key)));
    const QJsonObject address = order.value(key).toObject();
    static const QRegularExpression anyText(QStringLiteral("\\S"));
    static const QRegularExpression state(QStringLiteral("^[A-Za-z]{2}$"));
    static const QRegularExpression postalCode(QStringLiteral("^[0-9]{5}$"));
    // The rules are held by reference, which works because the expressions above are static. The
    // table's order decides which field is reported when several are wrong.
    const struct {
        const char *field;
        const QRegularExpression &rule;
    } fields[] = {{"first_name", anyText}, {"last_name", anyText}, {"street", anyText},
                  {"city", anyText},       {"province", state},    {"postal_code", postalCode}};
    for (const auto &field : fields) {
        const QString name = QLatin1String(field.field);
        // A value that is not text reads as empty and fails all three rules, so a postal code sent
        // as a number is refused. For the city of the shipping address the property is
        // "shipping_address.city" and the message says "shipping address's city".
        if (!field.rule.match(address.value(name).toString()).hasMatch())
            return validationError(key + QLatin1Char('.') + name,
                                   QStringLiteral("The %1's %2 is missing or invalid.").arg(spoken(key), spoken(name)));
    }
    return std::nullopt;
}

// The context carries the refused value, either the window or the date, back to the client.
ApiError windowError(const QJsonValue &context, const QString &property, const QString &message)
{
    return {400, QStringLiteral("DeliveryWindowError"), message, context, property};
}

// The window is offered for the shipping postal code, on a day that has not passed.
std::optional<ApiError> checkDelivery(const QJsonObject &order, const Catalogue &catalogue, QDate today)
{
    const QString windowKey = QStringLiteral("delivery_window");
    const QJsonValue window = order.value(windowKey);
    // Only the shipping address counts for delivery; the billing postal code may lie elsewhere.
    const QString postalCode =
        order.value(QStringLiteral("shipping_address")).toObject().value(QStringLiteral("postal_code")).toString();
    if (!catalogue.deliversTo(idText(window), postalCode))
        return windowError(window, windowKey, QStringLiteral("The delivery window does not serve this postal code."));

    const QString dateKey = QStringLiteral("delivery_date");
    const auto day = dateFromValue(order.value(dateKey));
    if (!day)
        return validationError(dateKey, QStringLiteral("The order has no delivery date."));
    // Only the day is compared, so a delivery today is still accepted.
    if (day->date() < today)
        return windowError(order.value(dateKey), dateKey, QStringLiteral("The delivery date has passed."));
    return std::nullopt;
}
}

// The body holds "order" and "payment" side by side; the payment is not part of the order object.
// Nothing returned means accepted.
std::optional<ApiError> checkOrder(const QJsonObject &body, const Catalogue &catalogue, QDate today)
{
    if (!body.value(QStringLiteral("order")).isObject())
        return validationError(QStringLiteral("order"), QStringLiteral("The body holds no order."));
    const QJsonObject order = body.value(QStringLiteral("order")).toObject();
    // A null discount and an absent one both mean that none is used. Any other value must be the
    // uuid of a discount that is not withdrawn.
    const QJsonValue discount = order.value(QStringLiteral("discount"));
    if (!discount.isNull() && !discount.isUndefined() && !catalogue.hasDiscount(discount.toString()))
        return ApiError{400, QStringLiteral("DiscountError"), QStringLiteral("The discount does not exist."), discount,
                        QStringLiteral("discount")};

    // Asks first whether the window is offered anywhere, so an unknown or withdrawn one gets its
    // own message. Whether it serves this address has to wait until the postal code has been
    // checked.
    const QJsonValue window = order.value(QStringLiteral("delivery_window"));
    if (!catalogue.hasDeliveryWindow(idText(window)))
        return windowError(window, QStringLiteral("delivery_window"), QStringLiteral("The delivery window does not exist."));

    // Both addresses are required, and shipping is checked first. This must precede checkDelivery,
    // which takes the shipping postal code without testing its form.
    for (const QString &key : {QStringLiteral("shipping_address"), QStringLiteral("billing_address")}) {
        if (auto error = checkAddress(order, key))
            return error;
    }
    if (auto error = checkDelivery(order, catalogue, today))
        return error;
    if (auto error = checkLineItems(order.value(QStringLiteral("line_items")), catalogue))
        return error;
    // The card comes last, so a declined card is reported only for an order that is otherwise
    // acceptable. A missing payment reads as an empty object and fails as an invalid card number.
    return checkCard(body.value(QStringLiteral("payment")).toObject(), today);
}
}
