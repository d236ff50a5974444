#pragma once

#include <QDate>
#include <QString>

// The checks a card passes before anything is sent: the number's length and checksum, and an
// expiry that is a real month not yet over.
namespace KTCardCheck {
// 13 to 19 digits (nothing else) whose Luhn checksum holds.
bool luhnValid(const QString &digits);
// "MM/YY" with a month 01-12, in `today`'s month or later: a card is good to the end of its
// month.
bool expiryValid(const QString &mmSlashYy, const QDate &today);
// The last four characters of the number, or "" when it has four or fewer: a number that
// short would be shown whole.
QString lastFour(const QString &number);
}
