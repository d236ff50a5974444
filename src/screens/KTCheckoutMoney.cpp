/*
 * Rounds amounts to whole dollars and formats them: 12.5 gives "$13", and a total of -3 gives
 * "$0".
 */
#include "KTCheckoutMoney.h"

#include <algorithm>
#include <cmath>

namespace KTCheckoutMoney {
int wholeDollars(float amount)
{
    return int(std::lround(double(amount)));
}

QString total(float amount)
{
    return QStringLiteral("$%1").arg(std::max(0, wholeDollars(amount)));
}

QString reduction(float amount)
{
    return QStringLiteral("-$%1").arg(wholeDollars(amount));
}
}
