/*
 * Checks trimming, the blank test, emptiness and length limits on UTF-16 text. Trimming asks a
 * predicate about whole code points, while lengths count UTF-16 units, so an emoji is one
 * character to the first and two units to the second. The parameterised suites keep their rows in
 * INSTANTIATE_TEST_SUITE_P, and each row holds the full expected result. The blanks used in the
 * trimming rows come from the same set that a later test compares over the whole Unicode range.
 */
#include "utilities/KTStringExtras.h"

#include <QList>

#include <gtest/gtest.h>

#include <ostream>

using namespace Qt::StringLiterals;
using namespace KTStringExtras;

// Also prints the optional texts in the traces below. It stays outside the unnamed namespace,
// where lookup through QString would not find it.
static void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {
const QString kEmoji = u"\U0001F600"_s; // one code point, two UTF-16 units

struct TrimCase {
    // Becomes part of the test's name, so it must be unique in its suite and made of letters,
    // digits and underscores.
    const char *name;
    QString text;
    // What is left after trimming at the start, not the blanks taken away; the next field is the
    // same for the end.
    QString leading;
    QString trailing;
    QString trimmed;
};

class EmptySpaceTrimming : public ::testing::TestWithParam<TrimCase> {};

TEST_P(EmptySpaceTrimming, RemovesBlanksAtTheEndsOnly)
{
    const TrimCase &c = GetParam();
    EXPECT_EQ(stringByTrimmingLeadingEmptySpace(c.text), c.leading);
    EXPECT_EQ(stringByTrimmingTrailingEmptySpace(c.text), c.trailing);
    EXPECT_EQ(trimmedString(c.text), c.trimmed);
}

// The zero-width row keeps even its ordinary spaces, because U+200B and U+FEFF stand outside them
// and stop the trimming at once. A text of blanks alone becomes empty from either side.
INSTANTIATE_TEST_SUITE_P(
    Texts, EmptySpaceTrimming,
    ::testing::Values(
        TrimCase{"Empty", u""_s, u""_s, u""_s, u""_s},
        TrimCase{"AsciiBlanks", u" \t\r\n\v\fa b\t\n "_s, u"a b\t\n "_s, u" \t\r\n\v\fa b"_s, u"a b"_s},
        TrimCase{"NoBreakSpaceKeptInside", u"\u00A0a\u00A0b\u00A0"_s, u"a\u00A0b\u00A0"_s, u"\u00A0a\u00A0b"_s,
                 u"a\u00A0b"_s},
        TrimCase{"LineAndParagraphSeparators", u"\u2028\u2029x\u2028y\u2029\u2028"_s, u"x\u2028y\u2029\u2028"_s,
                 u"\u2028\u2029x\u2028y"_s, u"x\u2028y"_s},
        TrimCase{"IdeographicAndOtherSpaces", u"\u3000\u1680\u0085\u2000\u200A\u202F\u205Fz\u3000"_s,
                 u"z\u3000"_s, u"\u3000\u1680\u0085\u2000\u200A\u202F\u205Fz"_s, u"z"_s},
        TrimCase{"ZeroWidthCharactersAreNotBlanks", u"\u200B a \uFEFF"_s, u"\u200B a \uFEFF"_s,
                 u"\u200B a \uFEFF"_s, u"\u200B a \uFEFF"_s},
        TrimCase{"EmojiAtTheEndsStaysWhole", u" "_s + kEmoji + u" a "_s + kEmoji + u"\u3000"_s,
                 kEmoji + u" a "_s + kEmoji + u"\u3000"_s, u" "_s + kEmoji + u" a "_s + kEmoji,
                 kEmoji + u" a "_s + kEmoji},
        TrimCase{"OnlyBlanks", u" \u00A0\u2028\u3000\n"_s, u""_s, u""_s, u""_s}),
    [](const auto &info) { return std::string(info.param.name); });

struct SetCase {
    const char *name;
    QString text;
    CharacterSet set;
    QString leading;
    QString trailing;
};

class CharacterSetTrimming : public ::testing::TestWithParam<SetCase> {};

TEST_P(CharacterSetTrimming, TakesWholeCodePoints)
{
    const SetCase &c = GetParam();
    EXPECT_EQ(stringByTrimmingLeadingCharactersInSet(c.text, c.set), c.leading);
    EXPECT_EQ(stringByTrimmingTrailingCharactersInSet(c.text, c.set), c.trailing);
}

// True for the joined code point only. The text stores it as D83D DE00, so a walk over single
// units would never match and would trim nothing.
const CharacterSet isEmoji = [](char32_t c) { return c == 0x1F600; };
// The opposite trap: true for either half of a pair. A walk over single units would eat the emoji
// at both ends, whereas one over code points sees 0x1F600 and stops.
const CharacterSet isSurrogateValue = [](char32_t c) { return c >= 0xD800 && c <= 0xDFFF; };
const CharacterSet isX = [](char32_t c) { return c == U'x'; };

// In the lone surrogate row DC00 has no high half before it and D800 no low half after it, so each
// reaches the set as its own value and is trimmed.
INSTANTIATE_TEST_SUITE_P(
    Sets, CharacterSetTrimming,
    ::testing::Values(
        // A set over code points must see the pair as one character, not as two halves.
        SetCase{"PairInTheSet", kEmoji + kEmoji + u"a"_s + kEmoji, isEmoji, u"a"_s + kEmoji, kEmoji + kEmoji + u"a"_s},
        SetCase{"PairHalvesNeverSeenAlone", kEmoji + u"a"_s + kEmoji, isSurrogateValue, kEmoji + u"a"_s + kEmoji,
                kEmoji + u"a"_s + kEmoji},
        SetCase{"LoneSurrogatesAreTheirOwnCharacters", QChar(0xDC00) + u"a"_s + QChar(0xD800), isSurrogateValue,
                u"a"_s + QChar(0xD800), QChar(0xDC00) + u"a"_s},
        SetCase{"AllInTheSet", u"xxx"_s, isX, u""_s, u""_s},
        SetCase{"MiddleUntouched", u"xxaxbxx"_s, isX, u"axbxx"_s, u"xxaxb"_s}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(WhitespaceOrNewline, IsExactlyTheUnicodeWhiteSpaceSet)
{
    // Must stay in ascending order, because the loop below collects its finds that way and the
    // lists are compared element by element.
    const QList<uint> whiteSpace{0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0x85,   0xA0,   0x1680,
                                 0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008,
                                 0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
    QList<uint> found;
    // Goes through the surrogate values too, which must not count as blanks.
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (isWhitespaceOrNewline(c))
            found.append(uint(c));
    }
    EXPECT_EQ(found, whiteSpace);
    // Look-alikes that are format characters, not blanks.
    for (char32_t c : {0x200B, 0xFEFF, 0x180E, 0x00AD}) {
        SCOPED_TRACE(uint(c));
        EXPECT_FALSE(isWhitespaceOrNewline(c));
    }
}

TEST(TrimmedStringOrNil, GivesNothingWhenNothingIsLeft)
{
    // Text is trimmed first and judged afterwards: blanks alone give nothing, while a lone U+200B
    // is no blank and survives.
    const struct {
        std::optional<QString> text;
        std::optional<QString> expected;
    } cases[] = {
        {std::nullopt, std::nullopt},
        {u""_s, std::nullopt},
        {u" \u00A0\u3000\u2028\t\n"_s, std::nullopt},
        {u"\u200B"_s, u"\u200B"_s},
        {u"\u3000 a b \u00A0"_s, u"a b"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.text));
        EXPECT_EQ(trimmedStringOrNil(c.text), c.expected);
    }
}

TEST(IsEmpty, OnlyNoTextAndTheEmptyText)
{
    EXPECT_TRUE(isEmpty(std::nullopt));
    EXPECT_TRUE(isEmpty(u""_s));
    // Nothing is trimmed here: three spaces are text, though trimmedStringOrNil would give nothing
    // for them.
    EXPECT_FALSE(isEmpty(u"   "_s));
    EXPECT_FALSE(isEmpty(u"a"_s));
}

struct LengthCase {
    QString text;
    qsizetype min;
    // Without a value the overload that has no upper limit is called. Zero is a real limit: with 0
    // and 0 the empty text passes and "a" fails.
    std::optional<qsizetype> max;
    bool expected;
};

class MinLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(MinLength, CountsUtf16Units)
{
    const LengthCase &c = GetParam();
    const bool result = c.max ? isMinLength(c.text, c.min, *c.max) : isMinLength(c.text, c.min);
    EXPECT_EQ(result, c.expected);
}

// Both limits are inclusive, so 5 and 5 accept exactly five units. Two emoji and a letter make 2 +
// 2 + 1 = 5 and pass; three emoji make 6 and fail, though they are only three characters.
INSTANTIATE_TEST_SUITE_P(
    Bounds, MinLength,
    ::testing::Values(LengthCase{u""_s, 0, std::nullopt, true}, LengthCase{u""_s, 1, std::nullopt, false},
                      LengthCase{kEmoji, 2, std::nullopt, true}, LengthCase{kEmoji, 3, std::nullopt, false},
                      LengthCase{u"abcd"_s, 5, 5, false}, LengthCase{u"abcde"_s, 5, 5, true},
                      LengthCase{u"abcdef"_s, 5, 5, false}, LengthCase{kEmoji + kEmoji + u"a"_s, 5, 5, true},
                      LengthCase{kEmoji + kEmoji + kEmoji, 5, 5, false}, LengthCase{u""_s, 0, 0, true},
                      LengthCase{u"a"_s, 0, 0, false}));
}
