/*
 * Checks the analytics log by recording through KTAnalytics and reading the file back as one JSON
 * object per line. The first test walks through a session in a single thread and compares kind,
 * key, name, time and attributes line by line. The second writes from several threads at once and
 * checks that no event is torn, lost or doubled. In both, upload adds a line of its own whose
 * pending value counts the lines since the previous upload.
 */
#include "platform/KTAnalytics.h"
#include "platform/KTAppPaths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {
// Every line of the log, parsed; a line that is not a whole JSON object (torn, or spread over
// several lines) fails the test.
std::vector<QJsonObject> readLog()
{
    QFile file(KTAnalytics::logPath());
    // A missing log gives no lines, which the size checks of both tests then report.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    std::vector<QJsonObject> lines;
    const QList<QByteArray> rawLines = file.readAll().split('\n');
    for (qsizetype i = 0; i < rawLines.size(); ++i) {
        const QByteArray &raw = rawLines[i];
        // A log ending in a newline splits into one extra empty piece: "a\nb\n" gives "a", "b" and
        // "". Only that last piece is skipped; a blank line further up fails as invalid JSON.
        if (raw.isEmpty() && i == rawLines.size() - 1)
            break;
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(raw, &error);
        EXPECT_TRUE(error.error == QJsonParseError::NoError && document.isObject())
            << "line " << i << " is not a JSON object: " << raw.toStdString();
        // A bad line is still added, as an empty object, so later indexes keep matching the lines
        // of the file.
        lines.push_back(document.object());
    }
    return lines;
}

class AnalyticsTest : public ::testing::Test
{
protected:
    // Without the caches folder, so the recorder has to create it.
    void SetUp() override { QDir(KTAppPaths::caches()).removeRecursively(); }

    // Constructed before SetUp deletes the caches folder, so a folder made by the constructor
    // would not be enough; it has to be created when something is logged.
    KTAnalytics recorder;
};

TEST_F(AnalyticsTest, RecordsASessionAsStampedLinesInOrder)
{
    // One millisecond of slack at either end, since the stamps are cut to whole milliseconds.
    const QDateTime before = QDateTime::currentDateTimeUtc().addMSecs(-1);
    // Tagged before any session is opened, so its line carries an empty key.
    recorder.tagScreen(QStringLiteral("Splash"));
    recorder.openSession(QStringLiteral("key-1"));
    recorder.resumeSession();
    recorder.tagEvent(QStringLiteral("Recipe Opened"),
                      {{QStringLiteral("recipe"), QStringLiteral("r-42")}, {QStringLiteral("servings"), 4}});
    recorder.tagScreen(QStringLiteral("Recipe"));
    recorder.closeSession();
    recorder.upload();
    // Closing the session does not clear the key: this event and the upload after it still carry
    // key-1.
    recorder.tagEvent(QStringLiteral("Bare"));
    recorder.upload();
    const QDateTime after = QDateTime::currentDateTimeUtc().addMSecs(1);

    const std::vector<QJsonObject> lines = readLog();
    struct Expected {
        const char *kind;
        const char *key;
        // Null means that the line must have no name at all, as opposed to an empty one.
        const char *name;
    };
    const Expected expected[] = {
        {"screen", "", "Splash"},       {"session-open", "key-1", nullptr}, {"session-resume", "key-1", nullptr},
        {"event", "key-1", "Recipe Opened"}, {"screen", "key-1", "Recipe"}, {"session-close", "key-1", nullptr},
        {"upload", "key-1", nullptr},   {"event", "key-1", "Bare"},          {"upload", "key-1", nullptr},
    };
    ASSERT_EQ(lines.size(), std::size(expected));

    static const QRegularExpression isoUtcWithMs(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$)"));
    // Starting from the earliest allowed time lets one comparison check both the lower bound and
    // the order. Equal stamps pass, as several lines can fall within one millisecond.
    QDateTime previous = before;
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        const QJsonObject &line = lines[i];
        EXPECT_EQ(line.value(QStringLiteral("kind")).toString(), QLatin1String(expected[i].kind));
        EXPECT_EQ(line.value(QStringLiteral("key")).toString(), QLatin1String(expected[i].key));
        // A missing key would also read as an empty string above, so the first line needs this
        // check to show that the key is really there.
        EXPECT_TRUE(line.value(QStringLiteral("key")).isString());
        if (expected[i].name)
            EXPECT_EQ(line.value(QStringLiteral("name")).toString(), QLatin1String(expected[i].name));
        else
            EXPECT_FALSE(line.contains(QStringLiteral("name")));

        const QString time = line.value(QStringLiteral("time")).toString();
        EXPECT_TRUE(isoUtcWithMs.match(time).hasMatch()) << time.toStdString();
        const QDateTime stamp = QDateTime::fromString(time, Qt::ISODateWithMs);
        EXPECT_GE(stamp, previous);
        EXPECT_LE(stamp, after);
        previous = stamp;
    }

    const QJsonObject attributes = lines[3].value(QStringLiteral("attributes")).toObject();
    EXPECT_EQ(attributes.value(QStringLiteral("recipe")).toString(), QStringLiteral("r-42"));
    EXPECT_EQ(attributes.value(QStringLiteral("servings")).toInt(), 4);
    // An event tagged without attributes still gets an object for them, while a screen line has no
    // such field.
    EXPECT_TRUE(lines[7].value(QStringLiteral("attributes")).isObject());
    EXPECT_FALSE(lines[4].contains(QStringLiteral("attributes")));
    // Each upload counts the lines since the one before, not since the start.
    EXPECT_EQ(lines[6].value(QStringLiteral("pending")).toInt(-1), 6);
    EXPECT_EQ(lines[8].value(QStringLiteral("pending")).toInt(-1), 1);
}

TEST_F(AnalyticsTest, ConcurrentEventsStayWholeLines)
{
    constexpr int kThreads = 6;
    constexpr int kEventsPerThread = 300;
    // Long attribute values make each line larger than a typical write chunk would hide.
    const QString padding(2000, QLatin1Char('x'));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The loop variable is copied because it changes while the threads run; the rest can be
        // held by reference, since the threads are joined within this scope.
        threads.emplace_back([&, t] {
            for (int n = 0; n < kEventsPerThread; ++n)
                recorder.tagEvent(QStringLiteral("Tick"), {{QStringLiteral("thread"), t},
                                                           {QStringLiteral("n"), n},
                                                           {QStringLiteral("padding"), padding}});
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    // Only after the joins, so that its line is the last one and its count takes in every event.
    recorder.upload();

    std::vector<QJsonObject> lines = readLog();
    // 6 threads with 300 events each, and the upload line: 1801.
    ASSERT_EQ(lines.size(), size_t(kThreads * kEventsPerThread + 1));
    EXPECT_EQ(lines.back().value(QStringLiteral("pending")).toInt(), kThreads * kEventsPerThread);
    lines.pop_back();
    QSet<int> seen;
    for (const QJsonObject &line : lines) {
        const QJsonObject attributes = line.value(QStringLiteral("attributes")).toObject();
        EXPECT_EQ(attributes.value(QStringLiteral("padding")).toString().size(), padding.size());
        // Gives each event its own number: thread 2 with n 5 is 605. As n stays below 300, no two
        // events share a number, so 1800 distinct values mean that none is missing or repeated.
        seen.insert(attributes.value(QStringLiteral("thread")).toInt() * kEventsPerThread
                    + attributes.value(QStringLiteral("n")).toInt());
    }
    EXPECT_EQ(seen.size(), kThreads * kEventsPerThread);
}
}
