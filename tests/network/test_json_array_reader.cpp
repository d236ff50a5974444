/*
 * Tests two parts that work together on JSON bodies: a parser that turns one object's text into a
 * QVariant, and a reader that splits a top-level array into elements. The parser is held to
 * QJsonDocument's result, down to the type of each number. The reader is fed whole bodies and
 * pieces of several sizes, finished, and then asked for its elements in order. Malformed input
 * must give an invalid value or no reader.
 */
#include "network/KTJsonArrayReader.h"
#include "network/KTJsonVariant.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantMap>

#include <algorithm>

namespace {
// Every element the reader gives, as a map's "n", or -1 for an element that is no object.
QList<int> numbers(KTJsonArrayReader &reader)
{
    // An element that fails to parse also counts as -1, since it comes back as no map; an object
    // without "n" would give 0.
    QList<int> found;
    for (qsizetype index = 0; index < reader.size(); ++index) {
        const QVariant element = reader.next();
        found.append(element.typeId() == QMetaType::QVariantMap ? element.toMap().value(QStringLiteral("n")).toInt() : -1);
    }
    return found;
}

// The body handed over in pieces of `piece` bytes, as a transfer delivers it (0: all at once),
// and finished; whether it was one balanced array is `whole`.
std::unique_ptr<KTJsonArrayReader> finishInPieces(const QByteArray &body, qsizetype piece, bool &whole)
{
    auto reader = KTJsonArrayReader::streaming();
    const qsizetype step = piece > 0 ? piece : std::max<qsizetype>(body.size(), 1);
    // The last piece is cut to what is left: 10 bytes in pieces of 3 arrive as 3, 3, 3 and 1. An
    // empty body is finished without a single append.
    for (qsizetype at = 0; at < body.size(); at += step)
        reader->append(QByteArrayView(body.constData() + at, std::min(step, body.size() - at)));
    whole = reader->finish();
    return reader;
}

// The same; null unless the reader finishes with one balanced array.
std::unique_ptr<KTJsonArrayReader> readInPieces(const QByteArray &body, qsizetype piece)
{
    bool whole = false;
    auto reader = finishInPieces(body, piece, whole);
    return whole ? std::move(reader) : nullptr;
}

// Whole, byte by byte, and in pieces that cut strings, escapes and brackets anywhere.
constexpr qsizetype kPieces[] = {0, 1, 3, 7};

// Equal values of the same types all the way down: a qlonglong where QJsonDocument gives a
// double would change what the importer stores.
bool sameTree(const QVariant &left, const QVariant &right)
{
    // Types are compared before values because QVariant's own comparison may convert between
    // numeric types and call 1 and 1.0 equal.
    if (left.isValid() != right.isValid() || left.typeId() != right.typeId())
        return false;
    if (left.typeId() == QMetaType::QVariantMap) {
        const QVariantMap a = left.toMap(), b = right.toMap();
        // The key lists are compared first, so the lookups in b below always find their key.
        return a.keys() == b.keys()
               && std::all_of(a.keyBegin(), a.keyEnd(), [&](const QString &key) { return sameTree(a[key], b[key]); });
    }
    if (left.typeId() == QMetaType::QVariantList) {
        const QVariantList a = left.toList(), b = right.toList();
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), sameTree);
    }
    return left == right;
}
}

TEST(JsonVariant, ParsesAsQJsonDocumentWould)
{
    const char *texts[] = {
        // Well-formed objects.
        R"({})",
        R"( {"a" : 1 , "b":[ ] ,"c":{}} )",
        R"({"int":42,"neg":-7,"zero":0,"negzero":-0,"big":9007199254740993,"huge":123456789012345678901234567890})",
        R"({"real":1.5,"exp":1e3,"Exp":2E-2,"signed":-0.25e+1})",
        R"({"t":true,"f":false,"n":null,"list":[1,"two",null,[false],{"x":1}]})",
        R"({"esc":"q\" b\\ s\/ \b\f\n\r\t","u":"caf\u00e9 \u20AC","pair":"\ud83c\udf73","lone":"\ud800x"})",
        "{\"utf8\":\"cr\xc3\xa8" "me br\xc3\xbb" "l\xc3\xa9" "e \xe2\x82\xac \xf0\x9f\x8d\xb3\",\"mixed\":\"\xc3\xa9\\n\xc3\xa9\"}",
        R"({"dup":1,"dup":2})",
        R"({"":"empty key"})",
        // QJsonDocument's leniencies, which answers may have relied on.
        R"({"a":1.,"b":.5,"c":-.5,"d":"\x\'","e":1.0,"f":-0.0,"g":1e18,"h":1e19,"i":-9.3e18,"j":0.1e1})",
        "{\"tab\":\"a\tb\",\"ctl\":\"\x01\"}",
        // Malformed ones, and texts that are no object.
        R"([1,2])", R"("text")", R"(12)", R"()", R"(   )",
        R"({"a":1,})", R"({"a" 1})", R"({a:1})", R"({"a":01})", R"({"a":.})", R"({"a":-.})", R"({"a":1e})",
        R"({"a":-})", R"({"a":+1})", R"({"a":1e400})", R"({"a":tru})", R"({"a":nul})", "{\"a\":\"\\\xc3\xa9\"}",
        R"({"a":"\u12"})", R"({"a":"\u12G4"})", R"({"a":"\u-123"})", R"({"a":"open)", R"({"a":1}})", R"({"a":1} x)",
        R"({"a":[1,]})", "{\"a\":\"\xc3\"}", "{\"a\":\"\xff\"}", "{\"a\":\"\xed\xa0\x80\"}",
    };
    // Once alone, and once with member names shared across all the texts, as a run of parses has them.
    KTJsonVariant::KeyCache keys;
    // The cache starts empty and is not reset between texts, so names left by earlier texts,
    // malformed ones included, must not affect a later result.
    for (KTJsonVariant::KeyCache *cache : {static_cast<KTJsonVariant::KeyCache *>(nullptr), &keys}) {
        for (const char *text : texts) {
            const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text));
            // A text that is no object, or no JSON at all, is expected to give an invalid
            // QVariant, which differs from the empty map expected for {}.
            const QVariant expected = document.isObject() ? QVariant(document.object().toVariantMap()) : QVariant();
            const QVariant parsed = KTJsonVariant::parseObject(QByteArrayView(text), cache);
            EXPECT_TRUE(sameTree(parsed, expected))
                << text << (cache ? " (names cached)" : "") << "\n parsed:   " << QJsonDocument::fromVariant(parsed).toJson().constData()
                << "\n expected: " << QJsonDocument::fromVariant(expected).toJson().constData();
        }
    }
}

TEST(JsonVariant, AFullNameCacheStillGivesEveryName)
{
    // Many distinct names and one of 100 characters go through a single cache. Whether a name was
    // kept in it or not, the parsed map must be the same.
    KTJsonVariant::KeyCache keys;
    QByteArray text = "{";
    QVariantMap expected;
    for (int n = 0; n < 5000; ++n) {
        // Builds "k0":0,"k1":1 and so on, with a comma before every member but the first.
        text += (n ? ",\"k" : "\"k") + QByteArray::number(n) + "\":" + QByteArray::number(n);
        // Stored as qlonglong because sameTree also compares types, and a plain int would not
        // match.
        expected.insert(QStringLiteral("k%1").arg(n), qlonglong(n));
    }
    text += ",\"" + QByteArray(100, 'L') + "\":true}";
    expected.insert(QString(100, QLatin1Char('L')), true);
    // Round 0 meets the names for the first time, round 1 with the cache as round 0 left it.
    for (int round = 0; round < 2; ++round)
        EXPECT_TRUE(sameTree(KTJsonVariant::parseObject(text, &keys), expected)) << "round " << round;
}

TEST(JsonVariant, DeepNestingFailsInsteadOfOverflowingTheStack)
{
    // The brackets balance, so only the depth can make this fail.
    const QByteArray deep = "{\"a\":" + QByteArray(100000, '[') + QByteArray(100000, ']') + "}";
    EXPECT_FALSE(KTJsonVariant::parseObject(deep).isValid());
    // An ordinary depth must still parse, which puts the parser's limit somewhere between these
    // two sizes.
    const QByteArray nested = "{\"a\":" + QByteArray(500, '[') + QByteArray(500, ']') + "}";
    EXPECT_TRUE(KTJsonVariant::parseObject(nested).isValid());
}

TEST(JsonArrayReader, SplitsTheTopLevelArrayWhateverItsStringsHold)
{
    // Commas, brackets and braces inside strings must not split or close anything, nor may an
    // escaped quote end a string. In the last case {"n": tru} is balanced but not valid JSON: it
    // keeps its place as an element and reads as -1 without spoiling the array.
    const struct {
        const char *body;
        QList<int> expected;
    } cases[] = {
        {"[]", {}},
        {" \n[ ]\t", {}},
        {R"([{"n":1},{"n":2}])", {1, 2}},
        {R"( [ {"n":1} , {"n":2, "x":[1,[2],{"y":"]"}]} ] )", {1, 2}},
        {R"([{"n":1,"s":"a, \"quoted\" ], brace }"},{"n":2,"s":"\\"}])", {1, 2}},
        {R"([{"n":1},"text",3,{"n":4}])", {1, -1, -1, 4}},
        {R"([{"n":1},{"n": tru}])", {1, -1}},
    };
    for (const auto &c : cases) {
        for (const qsizetype piece : kPieces) {
            // Each body must give the same elements for every piece size, so the reader has to
            // carry its string, escape and nesting state from one append to the next.
            const auto reader = readInPieces(QByteArray(c.body), piece);
            ASSERT_TRUE(reader) << c.body << " in pieces of " << piece;
            EXPECT_EQ(numbers(*reader), c.expected) << c.body << " in pieces of " << piece;
        }
    }
}

TEST(JsonArrayReader, AnythingButOneBalancedArrayGivesNothing)
{
    // Covers bodies that never close, close twice or with the wrong bracket, lack an element next
    // to a comma, or go on after the array. In the one with \" before the brace, the escaped quote
    // leaves the string open to the end.
    for (const char *body : {"", "{}", "[", "[{\"n\":1}", "[{\"n\":1},]", "[,]", "[{\"n\":\"]}", "[{}]]", "[{}] x", "[{}}]",
                             "[{\"s\":\"\\\"}]", "[ , {}]"}) {
        for (const qsizetype piece : kPieces)
            EXPECT_FALSE(readInPieces(QByteArray(body), piece)) << body << " in pieces of " << piece;
    }
    // Opening a complete body in one step must refuse it in the same way.
    EXPECT_FALSE(KTJsonArrayReader::open(QByteArray("[{}")));
}

TEST(JsonArrayReader, KeepsOnlyABodyThatIsNoArray)
{
    // The first character that is not blank decides. An array counts as opened even if it never
    // closes, and then nothing is kept; otherwise the whole body is kept, leading blank included,
    // and a later [ does not change that.
    const struct {
        const char *body;
        bool opened;
        const char *kept;
    } cases[] = {
        {" [{\"n\":1}]", true, ""},
        {"\n[{\"n\":1}", true, ""},
        {" {\"n\":[1]}", false, " {\"n\":[1]}"},
        {"not json [", false, "not json ["},
        {"", false, ""},
    };
    for (const auto &c : cases) {
        for (const qsizetype piece : kPieces) {
            bool whole = false;
            const auto reader = finishInPieces(QByteArray(c.body), piece, whole);
            EXPECT_EQ(reader->openedArray(), c.opened) << c.body << " in pieces of " << piece;
            EXPECT_EQ(reader->bodyBeforeArray(), QByteArray(c.kept)) << c.body << " in pieces of " << piece;
        }
    }
}

TEST(JsonArrayReader, ALargeArrayComesInOrderAndCanBeLeftHalfRead)
{
    // Makes [{"n":0},{"n":1},...] with 5000 elements, so a lost, repeated or swapped element shows
    // in the list of numbers.
    QByteArray body("[");
    for (int n = 0; n < 5000; ++n)
        body += (n ? "," : "") + QByteArray(R"({"n":)") + QByteArray::number(n) + "}";
    body += "]";
    const auto reader = KTJsonArrayReader::open(body);
    ASSERT_TRUE(reader);
    QList<int> expected;
    for (int n = 0; n < 5000; ++n)
        expected.append(n);
    EXPECT_EQ(numbers(*reader), expected);

    // Only the first element is taken; the reader is destroyed at the end of the test with 4999
    // still unread.
    const auto halfRead = KTJsonArrayReader::open(body);
    ASSERT_TRUE(halfRead);
    EXPECT_EQ(halfRead->next().toMap().value(QStringLiteral("n")).toInt(), 0) << "the parse thread stops when the reader goes";
}
