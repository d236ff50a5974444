/*
 * Checks that KTJsonArrayReader splits a JSON array into its elements and hands them out in order.
 * open() gives a reader only if the brackets of the whole input form one array; size() and next()
 * then walk through it.
 */
#include "server/KTJsonArrayReader.h"

#include <gtest/gtest.h>

#include <QVariantMap>

namespace {
// Every element the reader gives, as a map's "n", or -1 for an element that is no object.
QList<int> numbers(KTJsonArrayReader &reader)
{
    QList<int> found;
    for (qsizetype index = 0; index < reader.size(); ++index) {
        const QVariant element = reader.next();
        found.append(element.typeId() == QMetaType::QVariantMap ? element.toMap().value(QStringLiteral("n")).toInt() : -1);
    }
    return found;
}
}

TEST(JsonArrayReader, SplitsTheTopLevelArrayWhateverItsStringsHold)
{
    // In the last row the brackets balance, so open() accepts the body although tru is not JSON.
    // The fault shows up later and costs that one element, which comes out as -1.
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
        const auto reader = KTJsonArrayReader::open(QByteArray(c.body));
        ASSERT_TRUE(reader) << c.body;
        EXPECT_EQ(numbers(*reader), c.expected) << c.body;
    }
}

TEST(JsonArrayReader, AnythingButOneBalancedArrayGivesNothing)
{
    // In the unterminated string the closing bracket is text and closes nothing.
    for (const char *body : {"", "{}", "[", "[{\"n\":1}", "[{\"n\":1},]", "[,]", "[{\"n\":\"]}", "[{}]]", "[{}] x", "[{}}]"})
        EXPECT_FALSE(KTJsonArrayReader::open(QByteArray(body))) << body;
}

TEST(JsonArrayReader, ALargeArrayComesInOrderAndCanBeLeftHalfRead)
{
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

    // The reader is destroyed with 4999 elements unread; a destructor waiting for them to be taken
    // would hang the test.
    const auto halfRead = KTJsonArrayReader::open(body);
    ASSERT_TRUE(halfRead);
    EXPECT_EQ(halfRead->next().toMap().value(QStringLiteral("n")).toInt(), 0) << "the parse thread stops when the reader goes";
}
