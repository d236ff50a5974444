#pragma once

#include "Replies.h"

#include <QDate>
#include <QJsonObject>

#include <optional>

namespace devserver {
class Catalogue;

// The card the payment processor always declines (it passes every other check).
inline constexpr char declinedTestCard[] = "4000000000000002";

// Checks a checkout body, {"order": {"discount", "delivery_window", "delivery_date" (a typed
// date), "line_items" [{"product_variant", "quantity"}], addresses, notes}, "payment":
// {"cc_num", "cc_exp" [month, year], "cc_cvc"}}, against the catalogue as the payment step
// would on `today` (UTC); the first problem found, or nothing when the order would be placed.
std::optional<ApiError> checkOrder(const QJsonObject &body, const Catalogue &catalogue, QDate today);
}
