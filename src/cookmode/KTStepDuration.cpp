/*
 * Finds the first cooking time in a step's free text and returns it in whole seconds, and writes a
 * time as clock text. The text is lower-cased and cut into tokens, then each token in turn is
 * tried as the start of a time. The reading functions build on one another, from a bare number up
 * to a whole duration; they take an index and change no state, so a failed attempt costs nothing
 * and the next index starts afresh. The word tables mix languages without detecting which one the
 * text is in, so a new word must not clash with a meaning it has in another.
 */
#include "KTStepDuration.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <cmath>

namespace {
// `value` and `fraction` count only for a Number and `word` only for a Word. Words are lower case,
// so the entries of every table below must be too.
struct Token {
    // Other stands for a single unrecognized character, such as a comma or a bracket. It is kept
    // so that words on its two sides do not read as neighbours.
    enum Kind { Number, Word, Dash, Period, Other };
    Kind kind = Other;
    double value = 0;
    // A number written as a fraction ("1/2", "½"): it adds to a whole number before it.
    bool fraction = false;
    QString word;
};

// The signs ½, ¼, ¾, ⅓ and ⅔.
const QHash<QChar, double> kVulgarFractions{
    {QChar(0x00BD), 0.5}, {QChar(0x00BC), 0.25}, {QChar(0x00BE), 0.75}, {QChar(0x2153), 1.0 / 3}, {QChar(0x2154), 2.0 / 3}};

// Typeset text writes ranges with en dashes, em dashes or even the minus sign, so all of these
// count like the plain hyphen.
bool isDash(QChar c)
{
    return c == u'-' || c == QChar(0x2010) || c == QChar(0x2011) || c == QChar(0x2012) || c == QChar(0x2013)
        || c == QChar(0x2014) || c == QChar(0x2212);
}

// Returns `from` itself when no digit stands there.
int digitsEnd(const QString &text, int from)
{
    while (from < text.size() && text.at(from).isDigit())
        ++from;
    return from;
}

// "1 1/2 hr." becomes Number 1, Number 0.5 marked as a fraction, Word "hr" and Period. Spaces
// leave no token, so "1h30" and "1 h 30" read alike.
QList<Token> tokenize(const QString &source)
{
    const QString text = source.toLower();
    QList<Token> tokens;
    int i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c.isDigit()) {
            int end = digitsEnd(text, i);
            Token number{Token::Number, 0, false, {}};
            // "1.5" and "1,5" alike: a separator only counts with digits on both sides.
            if (end + 1 < text.size() && (text.at(end) == u'.' || text.at(end) == u',') && text.at(end + 1).isDigit()) {
                const int fractionEnd = digitsEnd(text, end + 1);
                number.value = text.mid(i, fractionEnd - i).replace(u',', u'.').toDouble();
                end = fractionEnd;
            } else if (end + 1 < text.size() && text.at(end) == u'/' && text.at(end + 1).isDigit()) {
                const int denominatorEnd = digitsEnd(text, end + 1);
                const double denominator = text.mid(end + 1, denominatorEnd - end - 1).toDouble();
                // A zero denominator gives 0 instead of an infinite time.
                number.value = denominator > 0 ? text.mid(i, end - i).toDouble() / denominator : 0;
                number.fraction = true;
                end = denominatorEnd;
            } else {
                number.value = text.mid(i, end - i).toDouble();
            }
            tokens.append(number);
            i = end;
        } else if (kVulgarFractions.contains(c)) {
            tokens.append(Token{Token::Number, kVulgarFractions.value(c), true, {}});
            ++i;
        } else if (c.isLetter()) {
            // A word ends at the first character that is not a letter, so "1h30" gives a number, a
            // word and a number.
            int end = i;
            while (end < text.size() && text.at(end).isLetter())
                ++end;
            tokens.append(Token{Token::Word, 0, false, text.mid(i, end - i)});
            i = end;
        } else if (isDash(c)) {
            tokens.append(Token{Token::Dash, 0, false, {}});
            ++i;
        } else if (c == u'.') {
            // Kept apart from Other: it may close an abbreviation, but elsewhere it ends a time.
            tokens.append(Token{Token::Period, 0, false, {}});
            ++i;
        } else if (c.isSpace() || c == u'\'' || c == QChar(0x2019)) {
            // Apostrophes split "un'ora" and "mezz'ora" into their words.
            ++i;
        } else {
            tokens.append(Token{Token::Other, 0, false, {}});
            ++i;
        }
    }
    return tokens;
}

// The articles that mean one: enough for an hour or a minute, never for a second ("add a
// second egg").
const QSet<QString> kArticles{QStringLiteral("a"), QStringLiteral("an"), QStringLiteral("un"), QStringLiteral("une"),
                              QStringLiteral("una"), QStringLiteral("uno"), QStringLiteral("ein"), QStringLiteral("eine"),
                              QStringLiteral("einer"), QStringLiteral("einen"), QStringLiteral("een"),
                              QStringLiteral("um"), QStringLiteral("uma"), QStringLiteral("en"), QStringLiteral("ett")};

// Words in kArticles are left out, since number tests the articles first and an entry here would
// not be reached. Words such as "anderthalb" hold their half already.
const QHash<QString, double> kNumberWords{
    {QStringLiteral("one"), 1}, {QStringLiteral("two"), 2}, {QStringLiteral("three"), 3}, {QStringLiteral("four"), 4},
    {QStringLiteral("five"), 5}, {QStringLiteral("six"), 6}, {QStringLiteral("seven"), 7}, {QStringLiteral("eight"), 8},
    {QStringLiteral("nine"), 9}, {QStringLiteral("ten"), 10}, {QStringLiteral("eleven"), 11},
    {QStringLiteral("twelve"), 12}, {QStringLiteral("thirteen"), 13}, {QStringLiteral("fourteen"), 14},
    {QStringLiteral("fifteen"), 15}, {QStringLiteral("sixteen"), 16}, {QStringLiteral("seventeen"), 17},
    {QStringLiteral("eighteen"), 18}, {QStringLiteral("nineteen"), 19}, {QStringLiteral("twenty"), 20},
    {QStringLiteral("thirty"), 30}, {QStringLiteral("forty"), 40}, {QStringLiteral("fifty"), 50},
    {QStringLiteral("sixty"), 60}, {QStringLiteral("ninety"), 90},
    // French, German, Spanish, Italian, Portuguese and Dutch: the counts steps use most.
    {QStringLiteral("deux"), 2}, {QStringLiteral("trois"), 3}, {QStringLiteral("cinq"), 5}, {QStringLiteral("dix"), 10},
    {QStringLiteral("quinze"), 15}, {QStringLiteral("vingt"), 20}, {QStringLiteral("trente"), 30},
    {QStringLiteral("zwei"), 2}, {QStringLiteral("drei"), 3}, {QStringLiteral("fünf"), 5}, {QStringLiteral("zehn"), 10},
    {QStringLiteral("fünfzehn"), 15}, {QStringLiteral("zwanzig"), 20}, {QStringLiteral("dreißig"), 30},
    {QStringLiteral("dos"), 2}, {QStringLiteral("tres"), 3}, {QStringLiteral("cinco"), 5}, {QStringLiteral("diez"), 10},
    {QStringLiteral("quince"), 15}, {QStringLiteral("veinte"), 20}, {QStringLiteral("treinta"), 30},
    {QStringLiteral("due"), 2}, {QStringLiteral("tre"), 3}, {QStringLiteral("cinque"), 5}, {QStringLiteral("dieci"), 10},
    {QStringLiteral("venti"), 20}, {QStringLiteral("trenta"), 30},
    {QStringLiteral("dois"), 2}, {QStringLiteral("duas"), 2}, {QStringLiteral("três"), 3}, {QStringLiteral("dez"), 10},
    {QStringLiteral("vinte"), 20}, {QStringLiteral("trinta"), 30},
    {QStringLiteral("twee"), 2}, {QStringLiteral("drie"), 3}, {QStringLiteral("vijf"), 5}, {QStringLiteral("tien"), 10},
    {QStringLiteral("twintig"), 20}, {QStringLiteral("dertig"), 30},
    {QStringLiteral("anderthalb"), 1.5}, {QStringLiteral("eineinhalb"), 1.5}, {QStringLiteral("anderhalf"), 1.5}};

// Tens that a separate ones word may follow. Each must be in kNumberWords as well, because number
// looks there before it asks this set.
const QSet<QString> kTens{QStringLiteral("twenty"), QStringLiteral("thirty"), QStringLiteral("forty"),
                          QStringLiteral("fifty")};

// "mezz" is listed because the tokenizer cuts "mezz'ora" at the apostrophe.
const QSet<QString> kHalves{QStringLiteral("half"), QStringLiteral("demi"), QStringLiteral("demie"),
                            QStringLiteral("halbe"), QStringLiteral("halben"), QStringLiteral("media"),
                            QStringLiteral("medio"), QStringLiteral("mezza"), QStringLiteral("mezzo"),
                            QStringLiteral("mezz"), QStringLiteral("meia"), QStringLiteral("meio")};

// Words between the two ends of a range ("25 to 30", "25 à 30", "25 bis 30").
const QSet<QString> kRangeWords{QStringLiteral("to"), QStringLiteral("or"), QStringLiteral("à"), QStringLiteral("a"),
                                QStringLiteral("ou"), QStringLiteral("bis"), QStringLiteral("oder"),
                                QStringLiteral("o"), QStringLiteral("tot"), QStringLiteral("of"),
                                QStringLiteral("till"), QStringLiteral("til")};

// Words joining the parts of one time ("1 hour and 15 minutes", "une heure et demie").
const QSet<QString> kJoiners{QStringLiteral("and"), QStringLiteral("et"), QStringLiteral("und"), QStringLiteral("y"),
                             QStringLiteral("e"), QStringLiteral("en"), QStringLiteral("och"), QStringLiteral("og"),
                             QStringLiteral("ja"), QStringLiteral("и")};

// The length of each unit in seconds. Besides multiplying, the values rank the units: articles are
// refused below 60, and the parts of one time must go from larger to smaller. "kwartier" is a unit
// of its own, so "een kwartier" is 1 × 900; the English "quarter" is a fraction handled in number.
const QHash<QString, int> kUnits{
    {QStringLiteral("hour"), 3600}, {QStringLiteral("hours"), 3600}, {QStringLiteral("hr"), 3600},
    {QStringLiteral("hrs"), 3600}, {QStringLiteral("h"), 3600},
    {QStringLiteral("minute"), 60}, {QStringLiteral("minutes"), 60}, {QStringLiteral("min"), 60},
    {QStringLiteral("mins"), 60},
    {QStringLiteral("second"), 1}, {QStringLiteral("seconds"), 1}, {QStringLiteral("sec"), 1},
    {QStringLiteral("secs"), 1},
    // French
    {QStringLiteral("heure"), 3600}, {QStringLiteral("heures"), 3600}, {QStringLiteral("seconde"), 1},
    {QStringLiteral("secondes"), 1},
    // German
    {QStringLiteral("stunde"), 3600}, {QStringLiteral("stunden"), 3600}, {QStringLiteral("std"), 3600},
    {QStringLiteral("minuten"), 60}, {QStringLiteral("sekunde"), 1}, {QStringLiteral("sekunden"), 1},
    {QStringLiteral("sek"), 1},
    // Spanish and Portuguese
    {QStringLiteral("hora"), 3600}, {QStringLiteral("horas"), 3600}, {QStringLiteral("minuto"), 60},
    {QStringLiteral("minutos"), 60}, {QStringLiteral("segundo"), 1}, {QStringLiteral("segundos"), 1},
    // Italian
    {QStringLiteral("ora"), 3600}, {QStringLiteral("ore"), 3600}, {QStringLiteral("minuti"), 60},
    {QStringLiteral("secondo"), 1}, {QStringLiteral("secondi"), 1},
    // Dutch
    {QStringLiteral("uur"), 3600}, {QStringLiteral("uren"), 3600}, {QStringLiteral("minuut"), 60},
    {QStringLiteral("kwartier"), 900}, {QStringLiteral("seconden"), 1},
    // Swedish, Danish and Norwegian (their "time"/"timer" for hours reads as English, so not those)
    {QStringLiteral("timme"), 3600}, {QStringLiteral("timmar"), 3600}, {QStringLiteral("minut"), 60},
    {QStringLiteral("minuter"), 60}, {QStringLiteral("minutter"), 60}, {QStringLiteral("sekund"), 1},
    {QStringLiteral("sekunder"), 1},
    // Finnish
    {QStringLiteral("tunti"), 3600}, {QStringLiteral("tuntia"), 3600}, {QStringLiteral("minuutti"), 60},
    {QStringLiteral("minuuttia"), 60}, {QStringLiteral("sekunti"), 1}, {QStringLiteral("sekuntia"), 1},
    // Russian
    {QStringLiteral("час"), 3600}, {QStringLiteral("часа"), 3600}, {QStringLiteral("часов"), 3600},
    {QStringLiteral("минута"), 60}, {QStringLiteral("минуты"), 60}, {QStringLiteral("минут"), 60},
    {QStringLiteral("минуту"), 60}, {QStringLiteral("мин"), 60}, {QStringLiteral("секунда"), 1},
    {QStringLiteral("секунды"), 1}, {QStringLiteral("секунд"), 1}, {QStringLiteral("секунду"), 1}};

// Abbreviations that may carry a full stop ("1 hr. 15 min.").
const QSet<QString> kAbbreviations{QStringLiteral("hr"), QStringLiteral("hrs"), QStringLiteral("min"),
                                   QStringLiteral("mins"), QStringLiteral("sec"), QStringLiteral("secs"),
                                   QStringLiteral("std"), QStringLiteral("sek")};

// What was read and `next`, the index of the first token not yet used, from which the caller goes
// on.
struct Amount {
    double value = 0;
    int next = 0;
    // Only an article ("a minute"): not enough for seconds.
    bool article = false;
};

struct Reader {
    const QList<Token> tokens;

    // These tests accept an index past the end and answer false, which is why the readers can look
    // one, two or three tokens ahead without checking the size. A negative index is not covered.
    bool isWord(int i) const { return i < tokens.size() && tokens.at(i).kind == Token::Word; }
    bool isWord(int i, const QSet<QString> &words) const { return isWord(i) && words.contains(tokens.at(i).word); }
    bool isKind(int i, Token::Kind kind) const { return i < tokens.size() && tokens.at(i).kind == kind; }

    // A number alone: digits (with a fraction after them), a number word, "half", an article.
    std::optional<Amount> number(int i) const
    {
        if (isKind(i, Token::Number)) {
            double value = tokens.at(i).value;
            ++i;
            // `i` has already moved on, so `i - 1` is the number just read. "1 1/2" and "1½" give
            // 1.5, while a number that is itself a fraction takes no second one.
            if (!tokens.at(i - 1).fraction && isKind(i, Token::Number) && tokens.at(i).fraction)
                value += tokens.at(i++).value;
            return Amount{value, i, false};
        }
        if (!isWord(i))
            return std::nullopt;
        const QString &word = tokens.at(i).word;
        if (kHalves.contains(word)) {
            // "half an hour", "half a minute"
            const int next = isWord(i + 1, {QStringLiteral("an"), QStringLiteral("a")}) ? i + 2 : i + 1;
            return Amount{0.5, next, false};
        }
        // "quarter of an hour" skips both small words and gives 0.25, which the unit later turns
        // into 900 seconds.
        if (word == QStringLiteral("quarter")) {
            int next = i + 1;
            if (isWord(next, {QStringLiteral("of")}))
                ++next;
            if (isWord(next, {QStringLiteral("an"), QStringLiteral("a")}))
                ++next;
            return Amount{0.25, next, false};
        }
        if (kArticles.contains(word)) {
            // "a half hour", "eine halbe Stunde", "una media hora"
            if (isWord(i + 1, kHalves))
                return Amount{0.5, i + 2, false};
            // In "a ten minute rest" the article does not mean one. Giving up here lets read try
            // again at "ten".
            if (isWord(i + 1) && kNumberWords.contains(tokens.at(i + 1).word))
                return std::nullopt;
            return Amount{1, i + 1, true};
        }
        if (!kNumberWords.contains(word))
            return std::nullopt;
        double value = kNumberWords.value(word);
        int next = i + 1;
        if (kTens.contains(word)) {
            // "twenty five", "twenty-five"
            const int ones = isKind(next, Token::Dash) ? next + 1 : next;
            // The default of 10 makes an unknown word fail the test: "twenty five" is 25, but in
            // "twenty minutes" the second word is left for the unit.
            if (isWord(ones) && kNumberWords.value(tokens.at(ones).word, 10) < 10) {
                value += kNumberWords.value(tokens.at(ones).word);
                next = ones + 1;
            }
        }
        return Amount{value, next, false};
    }

    // A number or a range of them ("25-30", "25 to 30"), which counts as its upper end.
    std::optional<Amount> quantity(int i) const
    {
        auto low = number(i);
        // An article starts no range. This matters because "a" is also a range word, as in "10 a
        // 15 minutos".
        if (!low || low->article)
            return low;
        const int joint = low->next;
        // If no number follows the dash or word, nothing is consumed: in "10-minute" the amount
        // stays 10 and the dash is left for unit to skip.
        if (isKind(joint, Token::Dash) || isWord(joint, kRangeWords)) {
            auto high = number(joint + 1);
            // The larger end is taken whichever comes first, so "25-30" and "30-25" are both 30.
            if (high && !high->article)
                return Amount{std::max(low->value, high->value), high->next, false};
        }
        // "one and a half hours", "1 1/2": the half before the unit.
        if (isWord(joint, kJoiners) && isWord(joint + 1, kArticles) && isWord(joint + 2, kHalves))
            return Amount{low->value + 0.5, joint + 3, false};
        return low;
    }

    // A unit at i (after an optional dash: "10-minute"), in seconds, with where reading goes on.
    std::optional<std::pair<int, int>> unit(int i) const
    {
        if (isKind(i, Token::Dash))
            ++i;
        if (!isWord(i) || !kUnits.contains(tokens.at(i).word))
            return std::nullopt;
        const QString &word = tokens.at(i).word;
        int next = i + 1;
        // The full stop is used up only after an abbreviation. "1 hr. 15 min." therefore reads on
        // to 4500 seconds, while "1 hour. 15 minutes" stops at the sentence's end with 3600.
        if (kAbbreviations.contains(word) && isKind(next, Token::Period))
            ++next;
        return std::pair{kUnits.value(word), next};
    }

    // One amount of one unit; seconds need a real number.
    std::optional<std::pair<double, std::pair<int, int>>> part(int i) const
    {
        const auto amount = quantity(i);
        if (!amount)
            return std::nullopt;
        const auto found = unit(amount->next);
        // "a minute" passes as 60 seconds, but "a second" is refused; "one second" passes, since
        // "one" is a number word and not an article.
        if (!found || (amount->article && found->first < 60))
            return std::nullopt;
        // The part's seconds, then the unit's length and the next index as unit gave them. "25-30
        // min" gives 1800 with a unit of 60; duration needs that length to compare with the
        // following part.
        return std::pair{amount->value * found->first, *found};
    }

    // A whole time starting at i, with the smaller parts after its first ("1 hour 15 min",
    // "an hour and a half", "1h30").
    std::optional<double> duration(int i) const
    {
        const auto first = part(i);
        if (!first)
            return std::nullopt;
        double seconds = first->first;
        int unitSeconds = first->second.first;
        int next = first->second.second;
        // Looking back one token finds the unit's word, because "h" is not an abbreviation that
        // takes a full stop.
        const bool hourMark = unitSeconds == 3600 && tokens.at(next - 1).word == QStringLiteral("h");
        // A bare number after "h" is minutes: "1h30" is 3600 + 30 × 60 = 5400. With a unit of its
        // own, as in "1h 30 min", it is left to the loop below, and 60 or more is not taken as
        // minutes.
        if (hourMark && isKind(next, Token::Number) && !unit(next + 1) && tokens.at(next).value < 60)
            return seconds + tokens.at(next).value * 60;
        // Adds the following parts while their units keep shrinking: "1 hour 15 min 30 sec" is
        // 3600 + 900 + 30 = 4530.
        while (next < tokens.size()) {
            // A separate index, so that a joiner or comma is only stepped over for this attempt.
            // At most one such token is skipped.
            int at = next;
            if (isWord(at, kJoiners) || isKind(at, Token::Other))
                ++at;
            const int half = isWord(at, kArticles) ? at + 1 : at;
            // A half with no unit after it is half of the unit before it: "an hour and a half" is
            // 3600 + 1800 = 5400. In "2 hours and half a minute" the article after "half" shows
            // that a unit of its own follows, so part reads it and the sum is 7230.
            if (isWord(half, kHalves) && !unit(half + 1) && !isWord(half + 1, kArticles)) {
                seconds += unitSeconds / 2.0;
                break;
            }
            const auto more = part(at);
            // An equal or larger unit begins another time, not a further part: "10 minutes, 20
            // minutes" gives 600.
            if (!more || more->second.first >= unitSeconds)
                break;
            seconds += more->first;
            // The next part is measured against this smaller unit, so the units fall strictly and
            // the loop must end.
            unitSeconds = more->second.first;
            next = more->second.second;
        }
        return seconds;
    }
};
}

std::optional<std::chrono::seconds> KTStepDuration::read(const QString &text)
{
    const Reader reader{tokenize(text)};
    // Going from left to right makes the earliest time win and reads it from its first word. In
    // "Bake 25 to 30 minutes" the index of "25" succeeds with 1800 seconds before "30" is tried
    // alone.
    for (int i = 0; i < reader.tokens.size(); ++i) {
        const auto seconds = reader.duration(i);
        // A time that rounds to zero, such as "0 minutes", does not end the search, so a later one
        // in the text can still be found. Halves round up: "half a second" becomes 1.
        if (seconds && std::lround(*seconds) > 0)
            return std::chrono::seconds(std::lround(*seconds));
    }
    return std::nullopt;
}

// 3905 seconds give "1:05:05", 75 give "1:15" and 5 give "0:05". The leading field is not padded,
// and hours may grow past two digits.
QString KTStepDuration::clockText(std::chrono::seconds duration)
{
    // A negative duration shows as "0:00".
    const qint64 total = std::max<qint64>(0, duration.count());
    const qint64 hours = total / 3600;
    // Whole minutes first, then the remainder within the hour: 3905 / 60 is 65, and 65 % 60 is 5.
    const qint64 minutes = total / 60 % 60;
    const qint64 seconds = total % 60;
    if (hours > 0)
        return QStringLiteral("%1:%2:%3").arg(hours).arg(minutes, 2, 10, QLatin1Char('0')).arg(seconds, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(minutes).arg(seconds, 2, 10, QLatin1Char('0'));
}
