#pragma once

#include <QDate>
#include <QString>

// Checks of the card data the billing form takes, made before anything is sent.
namespace KTCardCheck {
// True for digits only (at least one) whose Luhn checksum holds.
bool luhnValid(const QString &digits);
// True for "MM/YY" with a month 01-12 whose month is not before `today`'s month.
bool expiryValid(const QString &expiry, const QDate &today);
// The last four characters of a number longer than four; "" otherwise.
QString lastFour(const QString &number);
}
