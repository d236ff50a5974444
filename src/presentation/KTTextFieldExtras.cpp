/*
 * Each shouldFormat operation takes a proposed edit, refuses it or writes the finished text to the
 * field, and returns false so that the raw edit is not applied as well. Fields without separators
 * are edited as they stand, filtered and cut to length. Phone and expiration texts are first
 * reduced to digits, with the range moved to match, then edited and laid out again, so separators
 * are never edited directly.
 */
#include "KTTextFieldExtras.h"

#include <QRegularExpression>

#include <algorithm>

namespace {
const QRegularExpression &nonDigits()
{
    static const QRegularExpression expression(QStringLiteral("[^0-9]"));
    return expression;
}

const QRegularExpression &nonAlpha()
{
    static const QRegularExpression expression(QStringLiteral("[^A-z]"));
    return expression;
}

// Only an insertion is refused when full; replacing a selection or deleting has a length above
// zero and goes on.
bool isPureInsertionIntoFull(qsizetype filled, qsizetype max, KTTextRange range)
{
    return filled == max && range.length == 0;
}

// Replaces the range in the text, with the range kept inside the text: a selection mapped from
// a formatted text onto its digits can reach past their end.
QString replaced(const QString &text, KTTextRange range, const QString &string)
{
    // The location is limited first because the room left for the length depends on it. Selecting
    // all of "12/34" gives a length of 5, cut here to the 4 digits.
    const qsizetype location = std::clamp<qsizetype>(range.location, 0, text.size());
    const qsizetype length = std::clamp<qsizetype>(range.length, 0, text.size() - location);
    QString result = text;
    return result.replace(location, length, string);
}

// Moves a location in the formatted text onto the digits: back by one for each separator
// before it, the separators standing at `firstSeparator` and `secondSeparator` (-1: none).
KTTextRange onDigits(KTTextRange range, qsizetype firstSeparator, qsizetype secondSeparator)
{
    // In "123-456-7890" location 8 lies past both separators and becomes 6, the same digit 7. A
    // location on a separator is not yet past it, so 3 stays 3, the digit that follows.
    if (secondSeparator >= 0 && range.location > secondSeparator)
        return {range.location - 2, range.length};
    if (range.location > firstSeparator)
        return {range.location - 1, range.length};
    return range;
}
}

QString KTTextFieldExtras::_numbersOnly(const QString &text)
{
    return QString(text).remove(nonDigits());
}

QString KTTextFieldExtras::_alphaOnly(const QString &text)
{
    return QString(text).remove(nonAlpha());
}

// A separator appears only once a digit follows it: "123" stays as it is, "1234" becomes "123-4"
// and "1234567" becomes "123-456-7". Digits after the tenth are dropped.
QString KTTextFieldExtras::_phoneFormat(const QString &digits)
{
    if (digits.isEmpty())
        return {};
    QString text = digits.left(3);
    if (digits.size() > 3)
        text += QStringLiteral("-%1").arg(digits.mid(3, 3));
    if (digits.size() >= 7)
        text += QStringLiteral("-%1").arg(digits.mid(6, 4));
    return text;
}

// "12" stays bare and "123" becomes "12/3"; digits after the fourth are dropped.
QString KTTextFieldExtras::_expirationFormat(const QString &digits)
{
    if (digits.isEmpty())
        return {};
    QString text = digits.left(2);
    if (digits.size() > 2)
        text += QStringLiteral("/%1").arg(digits.mid(2, 2));
    return text;
}

bool KTTextFieldExtras::_shouldFormatNumber(KTEditableText &field, const QString &string, KTTextRange range, int max)
{
    const QString current = field.text();
    if (isPureInsertionIntoFull(current.size(), max, range))
        return false;
    // A string with any other character is refused whole, not filtered. An empty string passes,
    // which is how deletions get through.
    if (_numbersOnly(string) != string)
        return false;
    // Too long a paste is cut at the end: with a maximum of 5, adding "4567" to "123" gives
    // "12345". Filtering the whole result also cleans text the field already held.
    field.setText(_numbersOnly(replaced(current, range, string)).left(max));
    return false;
}

bool KTTextFieldExtras::shouldFormatPostalCode(KTEditableText &field, const QString &string, KTTextRange range)
{
    return _shouldFormatNumber(field, string, range, kPostalCodeMax);
}

bool KTTextFieldExtras::shouldFormatCcNumber(KTEditableText &field, const QString &string, KTTextRange range)
{
    return _shouldFormatNumber(field, string, range, kCcNumberMax);
}

bool KTTextFieldExtras::shouldFormatCcCvc(KTEditableText &field, const QString &string, KTTextRange range)
{
    return _shouldFormatNumber(field, string, range, kCcCvcMax);
}

bool KTTextFieldExtras::shouldFormatState(KTEditableText &field, const QString &string, KTTextRange range)
{
    const QString current = field.text();
    if (isPureInsertionIntoFull(current.size(), kStateMax, range))
        return false;
    if (_alphaOnly(string) != string)
        return false;
    field.setText(_alphaOnly(replaced(current, range, string)).left(kStateMax));
    return false;
}

bool KTTextFieldExtras::shouldFormatPhone(KTEditableText &field, const QString &string, KTTextRange range)
{
    const QString digits = _numbersOnly(field.text());
    // Fullness is counted in digits, so the separators take up no room.
    if (isPureInsertionIntoFull(digits.size(), kPhoneDigits, range))
        return false;
    if (_numbersOnly(string) != string)
        return false;
    // "123-456-7890": separators at 3 and 7.
    const QString edited = replaced(digits, onDigits(range, 3, 7), string);
    // Typing 7 at the end of "123-456" maps location 7 to 6, makes the digits 1234567 and shows
    // "123-456-7".
    field.setText(_phoneFormat(_numbersOnly(edited)));
    return false;
}

bool KTTextFieldExtras::shouldFormatCcExpiration(KTEditableText &field, const QString &string, KTTextRange range)
{
    const QString digits = _numbersOnly(field.text());
    if (isPureInsertionIntoFull(digits.size(), kExpirationDigits, range))
        return false;
    if (_numbersOnly(string) != string)
        return false;
    // "12/34": the separator at 2.
    const QString edited = replaced(digits, onDigits(range, 2, -1), string);
    // Backspace at the end of "12/3" removes digit 2 of "123", and the separator goes with it,
    // leaving "12".
    field.setText(_expirationFormat(_numbersOnly(edited)));
    return false;
}
