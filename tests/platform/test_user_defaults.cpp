/*
 * Checks the settings store through the file behind it: types survive a reopen, each write or
 * removal is on disk at once, typed reads do not convert, the file stays private to its owner, and
 * a damaged file is moved aside. Most tests write through one store object and read through
 * another on the same path, so an answer cannot come from the first object's memory.
 */
#include "platform/KTUserDefaults.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {
class UserDefaultsTest : public ::testing::Test
{
protected:
    // gtest builds a new fixture object for each test, so the path is worked out anew each time.
    // Composing it does not create the prefs folder; the store or the test has to.
    QString path = QDir(TestSupport::makeTempDir(QStringLiteral("defaults"))).filePath(QStringLiteral("prefs/test.settings"));
};

mode_t modeBits(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 0777;
}
}

TEST_F(UserDefaultsTest, ValuesSurviveAReopenWithTheirTypes)
{
    // The odd 123 milliseconds would be lost if dates were stored in whole seconds.
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(1394039049123, Qt::UTC);
    {
        KTUserDefaults defaults(path);
        ASSERT_TRUE(defaults.setObject(QStringLiteral("date"), when));
        ASSERT_TRUE(defaults.setObject(QStringLiteral("list"), QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        // The length is explicit because the first byte is NUL. The byte 0xff is not valid UTF-8,
        // so data stored as text would come back changed.
        ASSERT_TRUE(defaults.setObject(QStringLiteral("data"), QByteArray("\x00\x01\xff", 3)));
        ASSERT_TRUE(defaults.setObject(QStringLiteral("flag"), true));
    }
    KTUserDefaults reopened(path);
    EXPECT_EQ(reopened.dateForKey(QStringLiteral("date")), when);
    EXPECT_EQ(reopened.stringListForKey(QStringLiteral("list")), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(reopened.dataForKey(QStringLiteral("data")), QByteArray("\x00\x01\xff", 3));
    EXPECT_TRUE(reopened.boolForKey(QStringLiteral("flag")));
}

TEST_F(UserDefaultsTest, EveryWriteReachesTheFileAtOnce)
{
    KTUserDefaults writer(path);
    writer.setObject(QStringLiteral("k"), QStringLiteral("one"));
    // The writer is still alive here, so the value must be in the file without waiting for its
    // destructor.
    EXPECT_EQ(KTUserDefaults(path).objectForKey(QStringLiteral("k")).toString(), QStringLiteral("one"));
    writer.removeObject(QStringLiteral("k"));
    EXPECT_FALSE(KTUserDefaults(path).contains(QStringLiteral("k")));
}

TEST_F(UserDefaultsTest, TypedReadsRejectOtherTypes)
{
    KTUserDefaults defaults(path);
    // QVariant could turn this text into a date, so the check below shows that dateForKey() looks
    // at the stored type and does not convert.
    defaults.setObject(QStringLiteral("text"), QStringLiteral("2014-03-05"));
    // A single number among the strings makes the whole list count as absent; it is not returned
    // with that element dropped.
    defaults.setObject(QStringLiteral("mixed"), QVariantList{QStringLiteral("a"), 3});
    EXPECT_FALSE(defaults.dateForKey(QStringLiteral("text")));
    EXPECT_FALSE(defaults.stringListForKey(QStringLiteral("text")));
    EXPECT_FALSE(defaults.stringListForKey(QStringLiteral("mixed")));
    // Data of the wrong type reads as empty, which a caller cannot tell from stored empty data.
    EXPECT_TRUE(defaults.dataForKey(QStringLiteral("text")).isEmpty());
    EXPECT_FALSE(defaults.boolForKey(QStringLiteral("text")));
    EXPECT_FALSE(defaults.dateForKey(QStringLiteral("absent")));
}

TEST_F(UserDefaultsTest, FileIsOwnerOnlyAfterEveryWrite)
{
    KTUserDefaults defaults(path);
    EXPECT_EQ(modeBits(path), 0600u) << "created owner-only before anything is written";
    defaults.setObject(QStringLiteral("k"), 1);
    EXPECT_EQ(modeBits(path), 0600u);
    EXPECT_EQ(modeBits(QFileInfo(path).absolutePath()), 0700u);
}

TEST_F(UserDefaultsTest, DamagedFileIsKeptAsideAndAFreshStoreWorks)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile damaged(path);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // The literal is split because a hex escape takes in all hex digits that follow, so the "a"
    // would otherwise become part of \x61.
    damaged.write("\xbf\x61" "a not really cbor");
    // Closing writes the bytes out before the store opens the same path.
    damaged.close();

    KTUserDefaults defaults(path);
    EXPECT_FALSE(defaults.contains(QStringLiteral("a")));
    EXPECT_TRUE(defaults.setObject(QStringLiteral("k"), QStringLiteral("v")));
    EXPECT_EQ(KTUserDefaults(path).objectForKey(QStringLiteral("k")).toString(), QStringLiteral("v"));
    const QStringList aside = QFileInfo(path).dir().entryList({QStringLiteral("test.settings.damaged-*")});
    // The path has been opened by two stores by now, so a single file set aside also shows that
    // the second one found the fresh file readable.
    EXPECT_EQ(aside.size(), 1) << "the damaged file is kept for inspection";
}
