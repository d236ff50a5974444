#pragma once

#include <QJsonArray>
#include <QJsonObject>

#include <mutex>

// The orders the checkout accepted, in the order they came, for tests to count and read.
// Each is kept without its card: the number shows only its last four digits and the security
// code is dropped. Safe to use from any thread.
namespace devserver {
class PlacedOrders {
public:
    void record(const QJsonObject &body);
    QJsonArray list() const;
    void clear();

private:
    mutable std::mutex mutex_;
    QJsonArray orders_;
};

// `body` with "payment"."cc_num" reduced to its last four digits behind "*" and no "cc_cvc".
QJsonObject withoutCard(QJsonObject body);
}
