/*
 * Stateless checks on card text: a checksum over the digits, an expiry compared by month and year,
 * and the tail of a number.
 */
#include "KTCardCheck.h"

#include <QRegularExpression>

namespace KTCardCheck {
bool luhnValid(const QString &digits)
{
    if (digits.isEmpty())
        return false;
    int sum = 0;
    bool doubled = false;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        const QChar character = digits.at(i);
        if (character < QLatin1Char('0') || character > QLatin1Char('9'))
            return false;
        int digit = character.digitValue();
        // A doubled 7 becomes 14 and then 5, the same as adding 1 and 4. Counting from the right,
        // the last digit stays as it is and every second one is doubled.
        if (doubled && (digit *= 2) > 9)
            digit -= 9;
        sum += digit;
        doubled = !doubled;
    }
    return sum % 10 == 0;
}

bool expiryValid(const QString &expiry, const QDate &today)
{
    static const QRegularExpression format(QStringLiteral("^(0[1-9]|1[0-2])/([0-9]{2})$"));
    const QRegularExpressionMatch match = format.match(expiry);
    if (!match.hasMatch() || !today.isValid())
        return false;
    const int month = match.captured(1).toInt();
    // Two digits are read as 20xx, so "12/99" is December 2099.
    const int year = 2000 + match.captured(2).toInt();
    // A card is good until the end of its expiry month.
    return year > today.year() || (year == today.year() && month >= today.month());
}

QString lastFour(const QString &number)
{
    return number.size() > 4 ? number.right(4) : QString();
}
}
