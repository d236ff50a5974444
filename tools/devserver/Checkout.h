#pragma once

#include "Replies.h"

#include <QDate>
#include <QJsonObject>

#include <optional>

namespace devserver {
class Catalogue;

// Test cards that pass the number, expiry and security-code checks: the payment processor
// always declines the first (PaymentProcessingError) and refuses the second's security code
// (CreditCardError on "cc_cvc"); 4242424242424242 is always accepted.
inline constexpr char declinedTestCard[] = "4000000000000002";
inline constexpr char refusedCodeTestCard[] = "4000000000000127";

// Checks a checkout body, {"order": {"discount", "delivery_window", "delivery_date" (a typed
// date), "line_items" [{"product_variant", "quantity"}], "shipping_address",
// "billing_address", "shipping_notes"}, "payment": {"cc_num", "cc_exp" [month, year],
// "cc_cvc"}}, against the catalogue as the payment step would on `today` (UTC); the first
// problem found, or nothing when the order would be placed. Both addresses need a first and
// last name, a street and a city, a two-letter state and a five-digit postal code; the window
// must serve the shipping postal code, and the delivery day must not be before `today`.
std::optional<ApiError> checkOrder(const QJsonObject &body, const Catalogue &catalogue, QDate today);
}
