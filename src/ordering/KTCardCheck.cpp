#include "KTCardCheck.h"

#include <QRegularExpression>

bool KTCardCheck::luhnValid(const QString &digits)
{
    static const QRegularExpression cardDigits(QStringLiteral("^[0-9]{13,19}$"));
    if (!cardDigits.match(digits).hasMatch())
        return false;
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

bool KTCardCheck::expiryValid(const QString &mmSlashYy, const QDate &today)
{
    static const QRegularExpression expiry(QStringLiteral("^(0[1-9]|1[0-2])/([0-9]{2})$"));
    const QRegularExpressionMatch match = expiry.match(mmSlashYy);
    if (!match.hasMatch() || !today.isValid())
        return false;
    // Two-digit years are this century's, as printed on cards.
    const int year = 2000 + match.captured(2).toInt();
    const int month = match.captured(1).toInt();
    return year > today.year() || (year == today.year() && month >= today.month());
}

QString KTCardCheck::lastFour(const QString &number)
{
    return number.size() <= 4 ? QString() : number.right(4);
}
