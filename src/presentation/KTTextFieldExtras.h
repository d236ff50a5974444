#pragma once

#include <QString>

// The part of a field's text that an edit replaces, in UTF-16 code units.
struct KTTextRange {
    qsizetype location = 0;
    qsizetype length = 0;
};

// A field whose text the formatting operations read and rewrite.
class KTEditableText
{
public:
    virtual ~KTEditableText() = default;
    virtual QString text() const = 0;
    virtual void setText(const QString &text) = 0;
};

// Formatting of the form fields while the user types. Each operation takes the edit the user
// proposed (replacement text and the range it replaces), rewrites the field's text itself, and
// answers false so that the raw edit is never applied.
namespace KTTextFieldExtras {
bool shouldFormatPostalCode(KTEditableText &field, const QString &string, KTTextRange range);
bool shouldFormatCcNumber(KTEditableText &field, const QString &string, KTTextRange range);
bool shouldFormatCcCvc(KTEditableText &field, const QString &string, KTTextRange range);
bool shouldFormatState(KTEditableText &field, const QString &string, KTTextRange range);
bool shouldFormatPhone(KTEditableText &field, const QString &string, KTTextRange range);
bool shouldFormatCcExpiration(KTEditableText &field, const QString &string, KTTextRange range);

QString _numbersOnly(const QString &text);
// Keeps the characters from "A" through "z" in code-point order.
QString _alphaOnly(const QString &text);
// 555-123-4567 from up to ten digits; later digits are dropped.
QString _phoneFormat(const QString &digits);
// 04/17 from up to four digits; later digits are dropped.
QString _expirationFormat(const QString &digits);
bool _shouldFormatNumber(KTEditableText &field, const QString &string, KTTextRange range, int max);

inline constexpr int kPostalCodeMax = 5;
inline constexpr int kCcNumberMax = 19;
inline constexpr int kCcCvcMax = 4;
inline constexpr int kStateMax = 2;
inline constexpr int kPhoneDigits = 10;
inline constexpr int kExpirationDigits = 4;
}
