/*
 * Decides whether a checkout body would be accepted, by running its checks in a fixed order and
 * returning the first failure as an ApiError. The order's own fields come first (discount,
 * delivery window, delivery date, line items) and the card last, so a body with an unknown window
 * and an expired card reports the window. The catalogue is only queried and nothing is stored, so
 * the same body, catalogue and day give the same answer. An empty result means that no check
 * failed.
 */
#include "Checkout.h"

#include "Catalogue.h"
#include "Json.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace devserver {
namespace {
// Passes null where the discount and delivery window errors pass the rejected value, so no card
// data enters the error; the property alone tells the client which field to mark.
ApiError cardError(const QString &property, const QString &message)
{
    return {402, QStringLiteral("CreditCardError"), message, QJsonValue::Null, property};
}

// Walks from the last digit to the first, doubling every second one; a doubled value above 9 loses
// 9, which equals adding its two digits. For 4000000000000002 the last digit gives 2 and the
// leading 4 is doubled to 8, so the sum is 10 and the number passes. An empty text would sum to 0
// and pass too, so the caller checks the length first.
bool passesLuhn(const QString &digits)
{
    int sum = 0;
    bool doubled = false;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        int digit = digits.at(i).digitValue();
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
    if (!items.isArray() || items.toArray().isEmpty())
        return validationError(property, QStringLiteral("The order has no line items."));
    for (const QJsonValue &value : items.toArray()) {
        // An entry that is not an object reads as an empty one, so its variant is looked up as
        // empty text.
        const QJsonObject item = value.toObject();
        if (!catalogue.offersVariant(item.value(QStringLiteral("product_variant")).toString()))
            return validationError(property, QStringLiteral("A line item names no product on sale."));
        const QJsonValue quantity = item.value(QStringLiteral("quantity"));
        // toInteger() gives 0 for a number with a fraction, so 1.5 differs from 0.0 and is
        // refused, while 2.0 counts as 2. A quantity sent as text fails the isDouble() test.
        if (!quantity.isDouble() || quantity.toDouble() != double(quantity.toInteger()) || quantity.toInteger() < 1)
            return validationError(property, QStringLiteral("A line item has no whole, positive quantity."));
    }
    return std::nullopt;
}

// The payment: "cc_num", "cc_exp" (month and year, as two texts) and "cc_cvc".
std::optional<ApiError> checkCard(const QJsonObject &payment, QDate today)
{
    QString number = payment.value(QStringLiteral("cc_num")).toString();
    // Grouped input is accepted: "4000 0000 0000 0002" and "4000-0000-0000-0002" both become the
    // same 16 digits before the pattern and the declined-card comparison see them.
    number.remove(QRegularExpression(QStringLiteral("[ -]")));
    static const QRegularExpression cardDigits(QStringLiteral("^[0-9]{12,19}$"));
    if (!cardDigits.match(number).hasMatch() || !passesLuhn(number))
        return cardError(QStringLiteral("cc_num"), QStringLiteral("The card number is not valid."));

    const QJsonArray expiry = payment.value(QStringLiteral("cc_exp")).toArray();
    static const QRegularExpression twoDigits(QStringLiteral("^(0[1-9]|1[0-2])$"));
    static const QRegularExpression yearDigits(QStringLiteral("^([0-9]{2}|[0-9]{4})$"));
    const QString monthText = expiry.at(0).toString(), yearText = expiry.at(1).toString();
    // Reading past the end of a QJsonArray yields an undefined value, so the two reads above are
    // harmless for a short array and the size test here rejects it. Month and year sent as numbers
    // read as empty text and fail the patterns.
    if (expiry.size() != 2 || !twoDigits.match(monthText).hasMatch() || !yearDigits.match(yearText).hasMatch())
        return cardError(QStringLiteral("cc_exp"), QStringLiteral("The expiry date must read MM/YY."));
    // A card is good until the end of its expiry month.
    const int month = monthText.toInt();
    const int year = yearText.size() == 2 ? 2000 + yearText.toInt() : yearText.toInt();
    // Only year and month are compared: on 30 June 2025 a card marked 06/25 still passes and 05/25
    // has expired.
    if (year < today.year() || (year == today.year() && month < today.month()))
        return cardError(QStringLiteral("cc_exp"), QStringLiteral("The card has expired."));

    static const QRegularExpression securityCode(QStringLiteral("^[0-9]{3,4}$"));
    if (!securityCode.match(payment.value(QStringLiteral("cc_cvc")).toString()).hasMatch())
        return cardError(QStringLiteral("cc_cvc"), QStringLiteral("The security code is not valid."));

    // Comes after the other card checks, so the declined card with a past expiry date reports the
    // date and not the decline.
    if (number == QLatin1String(declinedTestCard))
        return ApiError{402, QStringLiteral("PaymentProcessingError"), QStringLiteral("The card was declined.")};
    return std::nullopt;
}
}

std::optional<ApiError> checkOrder(const QJsonObject &body, const Catalogue &catalogue, QDate today)
{
    if (!body.value(QStringLiteral("order")).isObject())
        return validationError(QStringLiteral("order"), QStringLiteral("The body holds no order."));
    const QJsonObject order = body.value(QStringLiteral("order")).toObject();
    const QJsonValue discount = order.value(QStringLiteral("discount"));
    // An absent or null discount skips the lookup. Anything else, an empty text included, must be
    // known to the catalogue.
    if (!discount.isNull() && !discount.isUndefined() && !catalogue.hasDiscount(discount.toString()))
        return ApiError{400, QStringLiteral("DiscountError"), QStringLiteral("The discount does not exist."), discount,
                        QStringLiteral("discount")};

    const QJsonValue window = order.value(QStringLiteral("delivery_window"));
    // idText lets the window be sent as 12 or as "12".
    if (!catalogue.hasDeliveryWindow(idText(window)))
        return ApiError{400, QStringLiteral("DeliveryWindowError"), QStringLiteral("The delivery window does not exist."),
                        window, QStringLiteral("delivery_window")};

    const QJsonObject date = order.value(QStringLiteral("delivery_date")).toObject();
    if (date.value(QStringLiteral("__type__")).toString() != QLatin1String("date")
        || date.value(QStringLiteral("data")).toString().isEmpty())
        return validationError(QStringLiteral("delivery_date"), QStringLiteral("The order has no delivery date."));

    if (auto error = checkLineItems(order.value(QStringLiteral("line_items")), catalogue))
        return error;
    // A missing payment becomes an empty object here and is reported as an invalid card number.
    return checkCard(body.value(QStringLiteral("payment")).toObject(), today);
}
}
