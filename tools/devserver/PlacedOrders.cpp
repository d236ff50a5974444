#include "PlacedOrders.h"

namespace devserver {
namespace {
// Enough for any test; a long interactive session must not grow without bound.
constexpr qsizetype capacity = 1000;
}

QJsonObject withoutCard(QJsonObject body)
{
    if (!body.value(QStringLiteral("payment")).isObject())
        return body;
    QJsonObject payment = body.value(QStringLiteral("payment")).toObject();
    payment.remove(QStringLiteral("cc_cvc"));
    const QString number = payment.value(QStringLiteral("cc_num")).toString();
    if (payment.contains(QStringLiteral("cc_num")))
        payment.insert(QStringLiteral("cc_num"), QString(QString(qMax<qsizetype>(0, number.size() - 4), QLatin1Char('*'))
                                                         + number.right(4)));
    body.insert(QStringLiteral("payment"), payment);
    return body;
}

void PlacedOrders::record(const QJsonObject &body)
{
    const std::lock_guard lock(mutex_);
    orders_.append(withoutCard(body));
    if (orders_.size() > capacity)
        orders_.removeFirst();
}

QJsonArray PlacedOrders::list() const
{
    const std::lock_guard lock(mutex_);
    return orders_;
}

void PlacedOrders::clear()
{
    const std::lock_guard lock(mutex_);
    orders_ = QJsonArray();
}
}
