#pragma once

#include <QString>

#include <functional>
#include <optional>

// Trimming and length checks over QString. Sets of characters are tests on Unicode code
// points, so a surrogate pair is taken or kept whole; lengths count UTF-16 code units.
namespace KTStringExtras {
using CharacterSet = std::function<bool(char32_t)>;

// The Unicode White_Space characters: blanks, tabs, line and paragraph breaks. Format
// characters such as U+200B ZERO WIDTH SPACE and U+FEFF are not among them.
bool isWhitespaceOrNewline(char32_t character);

// The text from its first character outside the set; empty when every character is in it.
QString stringByTrimmingLeadingCharactersInSet(const QString &text, const CharacterSet &set);
// The text up to and including its last character outside the set; empty when all are in it.
QString stringByTrimmingTrailingCharactersInSet(const QString &text, const CharacterSet &set);

QString stringByTrimmingLeadingEmptySpace(const QString &text);
QString stringByTrimmingTrailingEmptySpace(const QString &text);
QString trimmedString(const QString &text);
// The trimmed text; nothing when there is no text or nothing is left of it.
std::optional<QString> trimmedStringOrNil(const std::optional<QString> &text);

// True for no text and for the empty text; blanks are not empty.
bool isEmpty(const std::optional<QString> &text);
// True when min is 0 or the text has at least min code units.
bool isMinLength(const QString &text, qsizetype min);
// True when the text has at least min and at most max code units.
bool isMinLength(const QString &text, qsizetype min, qsizetype max);
}
