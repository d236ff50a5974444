#pragma once

#include <QString>

// Money as the checkout screens print it: whole dollars, halves away from zero.
namespace KTCheckoutMoney {
int wholeDollars(float amount);
// "$%1" of a total; a discount larger than the cart never prints a negative total.
QString total(float amount);
// "-$%1" of a discount.
QString reduction(float amount);
}
