/*
 * Trims text from either end by decoding one code point at a time and putting it to a caller's
 * test, and checks emptiness and length. The two set-based trimmers do the scanning; the
 * empty-space versions hand them the whitespace test, and trimmedString runs both in turn.
 * Decoding pairs surrogates in both directions, so a cut never falls inside a pair.
 */
#include "KTStringExtras.h"

#include <QChar>

namespace {
// The width is in UTF-16 code units, 2 for a surrogate pair and otherwise 1, so a scan can step by
// it.
struct CodePoint {
    char32_t value;
    qsizetype width;
};

// The code point starting at `index`; a lone surrogate stands for itself.
CodePoint codePointAt(const QString &text, qsizetype index)
{
    const QChar unit = text.at(index);
    // The bound is tested before the next unit is read, since a high surrogate may be the last
    // unit.
    if (unit.isHighSurrogate() && index + 1 < text.size() && text.at(index + 1).isLowSurrogate())
        return {QChar::surrogateToUcs4(unit, text.at(index + 1)), 2};
    return {unit.unicode(), 1};
}

// The code point ending just before `end`; a lone surrogate stands for itself.
CodePoint codePointBefore(const QString &text, qsizetype end)
{
    // Callers must pass an end of at least 1, as the trailing scan does by looping while end is
    // above 0.
    const QChar unit = text.at(end - 1);
    if (unit.isLowSurrogate() && end >= 2 && text.at(end - 2).isHighSurrogate())
        return {QChar::surrogateToUcs4(text.at(end - 2), unit), 2};
    return {unit.unicode(), 1};
}
}

bool KTStringExtras::isWhitespaceOrNewline(char32_t character)
{
    // Qt's test is exactly White_Space: the separators (Zs, Zl, Zp), U+0009-U+000D and U+0085.
    return QChar::isSpace(character);
}

QString KTStringExtras::stringByTrimmingLeadingCharactersInSet(const QString &text, const CharacterSet &set)
{
    qsizetype start = 0;
    while (start < text.size()) {
        const CodePoint point = codePointAt(text, start);
        if (!set(point.value))
            break;
        start += point.width;
    }
    // For "  ab" the scan stops at 2 and "ab" is left.
    return text.mid(start);
}

QString KTStringExtras::stringByTrimmingTrailingCharactersInSet(const QString &text, const CharacterSet &set)
{
    qsizetype end = text.size();
    while (end > 0) {
        const CodePoint point = codePointBefore(text, end);
        if (!set(point.value))
            break;
        end -= point.width;
    }
    return text.left(end);
}

QString KTStringExtras::stringByTrimmingLeadingEmptySpace(const QString &text)
{
    return stringByTrimmingLeadingCharactersInSet(text, isWhitespaceOrNewline);
}

QString KTStringExtras::stringByTrimmingTrailingEmptySpace(const QString &text)
{
    return stringByTrimmingTrailingCharactersInSet(text, isWhitespaceOrNewline);
}

QString KTStringExtras::trimmedString(const QString &text)
{
    return stringByTrimmingTrailingEmptySpace(stringByTrimmingLeadingEmptySpace(text));
}

std::optional<QString> KTStringExtras::trimmedStringOrNil(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    QString trimmed = trimmedString(*text);
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

bool KTStringExtras::isEmpty(const std::optional<QString> &text)
{
    return !text || text->isEmpty();
}

bool KTStringExtras::isMinLength(const QString &text, qsizetype min)
{
    return min == 0 || text.size() >= min;
}

bool KTStringExtras::isMinLength(const QString &text, qsizetype min, qsizetype max)
{
    // When min is greater than max, no text passes.
    return isMinLength(text, min) && text.size() <= max;
}
