/*
 * Builds one small archive and checks that its values come back under their keys, that a value
 * read as another type counts as absent, and that bytes which are not a whole archive of the
 * expected class do not open at all. Reading takes two steps: open() checks the bytes and the
 * class name, and the decode calls then look up keys in what it returns. sampleArchive() supplies
 * the valid bytes for each test.
 */
#include "platform/KTKeyedArchive.h"

#include <gtest/gtest.h>

#include <QCborMap>
#include <QCborValue>

namespace {
// Archives nest as plain data: the inner one is finished to bytes before the outer one stores it,
// so a reader opens it separately under its own class name.
QByteArray sampleArchive()
{
    KTKeyedArchiver inner(QStringLiteral("Inner"));
    inner.encodeString(QStringLiteral("city"), QStringLiteral("Lyon"));
    KTKeyedArchiver outer(QStringLiteral("Outer"));
    outer.encodeString(QStringLiteral("name"), QStringLiteral("Émile 🍋"));
    outer.encodeString(QStringLiteral("missing"), std::nullopt);
    outer.encodeBool(QStringLiteral("flag"), true);
    outer.encodeInt(QStringLiteral("status"), -3);
    outer.encodeData(QStringLiteral("inner"), inner.encodedData());
    return outer.encodedData();
}
}

TEST(KeyedArchive, RoundTripsStringsBoolsNumbersAndNestedArchives)
{
    const auto outer = KTKeyedUnarchiver::open(sampleArchive(), QStringLiteral("Outer"));
    ASSERT_TRUE(outer);
    EXPECT_EQ(outer->decodeString(QStringLiteral("name")), QStringLiteral("Émile 🍋"));
    EXPECT_FALSE(outer->containsValueForKey(QStringLiteral("missing")));
    EXPECT_TRUE(outer->decodeBool(QStringLiteral("flag")));
    EXPECT_EQ(outer->decodeInt(QStringLiteral("status")), -3);
    const auto innerData = outer->decodeData(QStringLiteral("inner"));
    ASSERT_TRUE(innerData);
    const auto inner = KTKeyedUnarchiver::open(*innerData, QStringLiteral("Inner"));
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->decodeString(QStringLiteral("city")), QStringLiteral("Lyon"));
}

TEST(KeyedArchive, WrongTypesDecodeAsAbsent)
{
    const auto outer = KTKeyedUnarchiver::open(sampleArchive(), QStringLiteral("Outer"));
    ASSERT_TRUE(outer);
    EXPECT_FALSE(outer->decodeString(QStringLiteral("flag")));
    EXPECT_FALSE(outer->decodeData(QStringLiteral("name")));
    EXPECT_FALSE(outer->decodeBool(QStringLiteral("name")));
    // A string under the key gives 0, which a caller cannot tell from a stored 0.
    EXPECT_EQ(outer->decodeInt(QStringLiteral("name")), 0);
}

TEST(KeyedArchive, DamagedTruncatedOrForeignDataDecodesToNothing)
{
    const QByteArray valid = sampleArchive();
    for (qsizetype length = 0; length < valid.size(); ++length)
        EXPECT_FALSE(KTKeyedUnarchiver::open(valid.left(length), QStringLiteral("Outer"))) << "truncated at " << length;

    // The class name is the expected one, so a match on class alone must not be enough to open an
    // archive.
    QCborMap otherVersion;
    otherVersion.insert(QStringLiteral("$class"), QStringLiteral("Outer"));
    otherVersion.insert(QStringLiteral("$version"), 99);
    // The explicit length 1 is needed because a NUL byte would otherwise end the string and append
    // nothing.
    const QList<QByteArray> foreign = {
        valid + QByteArray("\x00", 1),
        QByteArray("bplist00\xd4\x01\x02\x03\x04"),
        QCborValue(QStringLiteral("just text")).toCbor(),
        QCborValue(otherVersion).toCbor(),
    };
    for (const QByteArray &data : foreign)
        EXPECT_FALSE(KTKeyedUnarchiver::open(data, QStringLiteral("Outer"))) << data.toHex().toStdString();
    EXPECT_FALSE(KTKeyedUnarchiver::open(valid, QStringLiteral("Inner"))) << "an archive of another class";
}
