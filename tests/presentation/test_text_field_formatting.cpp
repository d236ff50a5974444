/*
 * Feeds edits to the text field formatters and checks the text they leave behind. A formatter gets
 * the field, the proposed string and the range it replaces, writes the result into the field
 * itself and returns false, so that the raw edit is not applied on top. Sequences run several
 * edits on one field, each starting from the text the previous one left, while the selection cases
 * make a single edit whose range reaches to or past the end. The last two tests call the grouping
 * and filtering functions directly.
 */
#include "presentation/KTTextFieldExtras.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace KTTextFieldExtras;

namespace {
// The field as the formatting sees it: its text, nothing else.
struct Field : KTEditableText {
    QString value;
    QString text() const override { return value; }
    void setText(const QString &text) override { value = text; }
};

using Operation = std::function<bool(KTEditableText &, const QString &, KTTextRange)>;

// An empty string stands for a deletion. The range counts positions in the displayed text,
// separators included.
struct Edit {
    const char *string;
    KTTextRange range;
    const char *shown; // the field's text after the edit
};

struct Sequence {
    const char *name;
    Operation operation;
    const char *start;
    // The edits share one field, so each range must fit the text shown by the edit before it.
    std::vector<Edit> edits;
};

// One key press at the end of the text, as the field proposes it.
Edit typed(const char *key, qsizetype at, const char *shown)
{
    // A length of 0 replaces nothing, so the string is inserted at the position. The paste cases
    // use this too, with more than one character.
    return {key, {at, 0}, shown};
}

// The position is that of the cursor and the character before it goes: backspace(9) on "123-456-7"
// gives the range {8, 1}, which is the 7. The position must be at least 1.
Edit backspace(qsizetype at, const char *shown)
{
    return {"", {at - 1, 1}, shown};
}

// googletest prints the parameter with this operator, so a failure shows the case's name and not
// the bytes of the struct.
std::ostream &operator<<(std::ostream &out, const Sequence &sequence)
{
    return out << sequence.name;
}

class FormattingSequence : public ::testing::TestWithParam<Sequence>
{
};

TEST_P(FormattingSequence, RewritesTheFieldAndRefusesTheRawEdit)
{
    const Sequence &sequence = GetParam();
    Field field;
    field.value = QString::fromUtf8(sequence.start);
    for (const Edit &edit : sequence.edits) {
        // The result is false for an ignored edit as well, so only the text tells whether the edit
        // took effect. Decoding as UTF-8 makes the typed "é" one character instead of two.
        EXPECT_FALSE(sequence.operation(field, QString::fromUtf8(edit.string), edit.range));
        EXPECT_EQ(field.value.toStdString(), edit.shown)
            << "after \"" << edit.string << "\" at " << edit.range.location << "," << edit.range.length;
    }
}

// Positions move with the separators: typing 4 after "123" gives "123-4", so the next key comes at
// 5. Deleting that 4 removes the dash as well. In "123-956-7890" the range {9, 1} is the 8, the
// eighth digit, because two dashes stand before it, and replacing it with 0 gives "123-956-7090".
// A full field refuses an insertion but takes a replacement, as the number of digits stays the
// same.
INSTANTIATE_TEST_SUITE_P(
    Fields, FormattingSequence,
    ::testing::Values(
        Sequence{"PhoneTypedDigitByDigitThenAnEleventhIgnored", shouldFormatPhone, "",
                 {typed("1", 0, "1"), typed("2", 1, "12"), typed("3", 2, "123"), typed("4", 3, "123-4"),
                  typed("5", 5, "123-45"), typed("6", 6, "123-456"), typed("7", 7, "123-456-7"),
                  typed("8", 9, "123-456-78"), typed("9", 10, "123-456-789"), typed("0", 11, "123-456-7890"),
                  typed("1", 12, "123-456-7890")}},
        Sequence{"PhoneBackspacesAcrossTheSeparators", shouldFormatPhone, "123-456-7",
                 {backspace(9, "123-456"), backspace(7, "123-45"), backspace(6, "123-4"), backspace(5, "123")}},
        Sequence{"PhoneRefusesLettersAndPastedSeparators", shouldFormatPhone, "123",
                 {typed("a", 3, "123"), typed("-", 3, "123"), typed("4-5", 3, "123")}},
        Sequence{"PhonePasteOfMoreThanTenDigitsKeepsTheFirstTen", shouldFormatPhone, "",
                 {typed("555123456789", 0, "555-123-4567")}},
        Sequence{"PhoneSelectionOfADigitReplacedInAFullField", shouldFormatPhone, "123-456-7890",
                 {{"9", {4, 1}, "123-956-7890"}, {"0", {9, 1}, "123-956-7090"}}},
        Sequence{"ExpiryTypedThenAFifthDigitIgnored", shouldFormatCcExpiration, "",
                 {typed("1", 0, "1"), typed("2", 1, "12"), typed("3", 2, "12/3"), typed("4", 4, "12/34"),
                  typed("5", 5, "12/34")}},
        Sequence{"ExpiryBackspaces", shouldFormatCcExpiration, "12/34",
                 {backspace(5, "12/3"), backspace(4, "12"), backspace(2, "1"), backspace(1, "")}},
        Sequence{"ExpiryRefusesASlash", shouldFormatCcExpiration, "12", {typed("/", 2, "12")}},
        Sequence{"PostalCodeFullRefusesTypingButTakesAReplacedDigit", shouldFormatPostalCode, "12345",
                 {typed("6", 5, "12345"), {"9", {2, 1}, "12945"}, {"", {0, 1}, "2945"}, typed("7", 4, "29457")}},
        Sequence{"PostalCodeRefusesALetter", shouldFormatPostalCode, "12", {typed("a", 2, "12")}},
        Sequence{"CardNumberPasteWithSpacesIgnoredWithoutSpacesKept", shouldFormatCcNumber, "",
                 {typed("4111 1111 1111 1111", 0, ""), typed("4111111111111111", 0, "4111111111111111")}},
        Sequence{"CardNumberPasteBeyondNineteenDigitsCut", shouldFormatCcNumber, "",
                 {typed("12345678901234567890123", 0, "1234567890123456789")}},
        Sequence{"SecurityCodeOfFourDigits", shouldFormatCcCvc, "12",
                 {typed("3", 2, "123"), typed("4", 3, "1234"), typed("5", 4, "1234")}},
        Sequence{"StateKeepsCaseAndTheCharactersBetweenZAndA", shouldFormatState, "",
                 {typed("n", 0, "n"), typed("Y", 1, "nY"), typed("x", 2, "nY"), {"_", {0, 2}, "_"}}},
        Sequence{"StateRefusesADigitAndASpace", shouldFormatState, "N",
                 {typed("1", 1, "N"), typed(" ", 1, "N"), typed("é", 1, "N")}}),
    [](const ::testing::TestParamInfo<Sequence> &info) { return std::string(info.param.name); });

// A selection covering a separator at the end of the text maps onto the digits with a range
// that would run past their end: the edit still applies, to the digits that are there.
struct EndSelection {
    const char *name;
    Operation operation;
    const char *start;
    Edit edit;
};

std::ostream &operator<<(std::ostream &out, const EndSelection &selection)
{
    return out << selection.name;
}

class SelectionAtTheEnd : public ::testing::TestWithParam<EndSelection>
{
};

TEST_P(SelectionAtTheEnd, DeletesOnlyTheDigitsSelected)
{
    const EndSelection &selection = GetParam();
    Field field;
    field.value = QString::fromUtf8(selection.start);
    // The range is passed on unclipped, so fitting it to the digits is left to the operation.
    EXPECT_FALSE(selection.operation(field, QString::fromUtf8(selection.edit.string), selection.edit.range));
    EXPECT_EQ(field.value.toStdString(), selection.edit.shown);
}

// In "123-4" the range {3, 2} covers the dash and the 4, so 123 remains. In "123-456-7" the range
// {7, 2} covers the second dash and the 7, and the typed 9 becomes the seventh digit. A range that
// starts beyond the text, such as {7, 3} on "123", removes nothing and the string is appended:
// "1234".
INSTANTIATE_TEST_SUITE_P(
    Fields, SelectionAtTheEnd,
    ::testing::Values(EndSelection{"PhoneSeparatorAndLastDigit", shouldFormatPhone, "123-4", {"", {3, 2}, "123"}},
                      EndSelection{"PhoneBothSeparatorsToTheEnd", shouldFormatPhone, "123-456-78", {"", {3, 7}, "123"}},
                      EndSelection{"PhoneSecondSeparatorReplacedByADigit", shouldFormatPhone, "123-456-7",
                                   {"9", {7, 2}, "123-456-9"}},
                      EndSelection{"ExpirySlashAndLastDigit", shouldFormatCcExpiration, "12/3", {"", {2, 2}, "12"}},
                      EndSelection{"ExpiryEverythingFromTheSlash", shouldFormatCcExpiration, "12/34", {"5", {2, 3}, "12/5"}},
                      EndSelection{"PostalCodeRangeBeyondTheText", shouldFormatPostalCode, "123", {"4", {7, 3}, "1234"}},
                      EndSelection{"StateRangeBeyondTheText", shouldFormatState, "N", {"Y", {4, 1}, "NY"}}),
    [](const ::testing::TestParamInfo<EndSelection> &info) { return std::string(info.param.name); });

TEST(TextFormatting, GroupsDigitsForPhonesAndExpiryDates)
{
    // A separator appears only once a digit follows it: "123" stays plain as a phone number and
    // "1234" becomes "123-4". Digits past the tenth for a phone and past the fourth for an expiry
    // date are dropped.
    const struct {
        const char *digits;
        const char *phone;
        const char *expiry;
    } cases[] = {
        {"", "", ""},
        {"1", "1", "1"},
        {"12", "12", "12"},
        {"123", "123", "12/3"},
        {"1234", "123-4", "12/34"},
        {"123456", "123-456", "12/34"},
        {"1234567", "123-456-7", "12/34"},
        {"12345678901", "123-456-7890", "12/34"},
    };
    for (const auto &c : cases) {
        const QString digits = QString::fromLatin1(c.digits);
        EXPECT_EQ(_phoneFormat(digits).toStdString(), c.phone) << c.digits;
        EXPECT_EQ(_expirationFormat(digits).toStdString(), c.expiry) << c.digits;
    }
}

TEST(TextFormatting, FiltersByCodePointRanges)
{
    // The Arabic-Indic three between 2 and 4 is dropped, although a Unicode digit test such as
    // QChar::isDigit() would accept it.
    EXPECT_EQ(_numbersOnly(QStringLiteral("(555) 12-٣4x")).toStdString(), "555124") << "only ASCII digits are kept";
    // The kept range runs from A to z without a gap, so the six characters between Z and a pass as
    // well. The brace comes directly after z and is dropped, as are the space, the 9, the hyphen
    // and the é.
    EXPECT_EQ(_alphaOnly(QStringLiteral("a[\\]^_`Z 9-é{")).toStdString(), "a[\\]^_`Z");
}
}
