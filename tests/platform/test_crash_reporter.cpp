/*
 * Checks that a crash leaves a marker and a backtrace behind, and that the next launch reports it
 * exactly once. One test runs a child process that really aborts, then plays the next launch
 * itself on the same data root. The parameterised test writes the left-over files by hand to reach
 * states that a real crash seldom leaves. Reporting returns the backtraces, logs a Crash event and
 * moves the files into the reported subfolder, so both tests call it a second time and expect
 * nothing.
 */
#include "platform/KTAnalytics.h"
#include "platform/KTCrashReporter.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

namespace {
const QString kKey = QStringLiteral("0123456789abcdef0123456789abcdef01234567");

// Looks only at the crash folder itself; markers moved to its reported subfolder do not appear, so
// an empty list means that nothing is waiting.
QStringList pendingMarkers()
{
    return QDir(KTCrashReporter::crashFolder()).entryList({QStringLiteral("*.marker")}, QDir::Files);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failure here returns from this helper only; the calling test goes on and fails at its own
    // checks.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The signal of each "Crash" event in the analytics log, -1 where it has none.
QList<int> crashEventSignals()
{
    QList<int> signalNumbers;
    for (const QByteArray &line : readFile(KTAnalytics::logPath()).split('\n')) {
        const QJsonObject event = QJsonDocument::fromJson(line).object();
        if (event.value(QStringLiteral("name")).toString() != QLatin1String("Crash"))
            continue;
        const QJsonObject attributes = event.value(QStringLiteral("attributes")).toObject();
        // The -1 tells a missing signal from the 0 that is logged when the marker could not be
        // read.
        signalNumbers.append(attributes.value(QStringLiteral("signal")).toInt(-1));
    }
    return signalNumbers;
}

// Counts the warnings of the crash category while it lives.
class CrashWarnings
{
public:
    CrashWarnings() { previous = qInstallMessageHandler(record); }
    ~CrashWarnings() { qInstallMessageHandler(previous); }
    int count() const
    {
        QMutexLocker locker(&lock);
        return recorded;
    }

private:
    // A message handler is a plain function without an object, so the counter and its lock are
    // static. The lock is there because messages can come from any thread. Messages are counted
    // and not passed on to the previous handler.
    static void record(QtMsgType type, const QMessageLogContext &context, const QString &)
    {
        QMutexLocker locker(&lock);
        if (type == QtWarningMsg && qstrcmp(context.category, "savorlane.crash") == 0)
            ++recorded;
    }

    static inline QMutex lock;
    static inline int recorded = 0;
    QtMessageHandler previous;
};

class CrashReporterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // This removes the reported subfolder too. With the analytics log gone as well, the Crash
        // events read later all come from the current test.
        QDir(KTCrashReporter::crashFolder()).removeRecursively();
        QFile::remove(KTAnalytics::logPath());
    }
};

// The crashing child of CrashReporterTest.AbortRecordsACrashReportedOnceByTheNextLaunch.
TEST(CrashReporterChild, DISABLED_StartsThenAborts)
{
    // The DISABLED_ prefix keeps this out of ordinary runs, where it would kill the whole test
    // process; the parent test asks for it by name.
    ASSERT_TRUE(KTCrashReporter::start(kKey));
    std::abort();
}

TEST_F(CrashReporterTest, AbortRecordsACrashReportedOnceByTheNextLaunch)
{
    // The child shares this process's data root, so its crash is this process's "earlier run".
    const TestSupport::ChildResult child = TestSupport::runChildTest(
        QStringLiteral("CrashReporterChild.DISABLED_StartsThenAborts"), TestSupport::dataRoot());
    ASSERT_EQ(child.exitCode, -1) << "the child should have died of its signal:\n" << child.output.toStdString();

    const QStringList markers = pendingMarkers();
    ASSERT_EQ(markers.size(), 1) << child.output.toStdString();
    const QDir folder(KTCrashReporter::crashFolder());
    // Both files share a stem, so crash-4242.marker belongs with crash-4242.backtrace.
    const QString backtraceName = markers[0].chopped(int(qstrlen(".marker"))) + QStringLiteral(".backtrace");
    const QByteArray marker = readFile(folder.filePath(markers[0]));
    EXPECT_TRUE(marker.contains(QByteArray("signal=" + QByteArray::number(SIGABRT) + '\n'))) << marker.toStdString();
    EXPECT_TRUE(marker.contains(QByteArray("key=" + kKey.toUtf8() + '\n'))) << marker.toStdString();
    // Read before reporting, because the files are moved then; the contents are compared with the
    // moved copies further down.
    const QByteArray backtrace = readFile(folder.filePath(backtraceName));
    // The frames run from the handler through abort() in the C library.
    EXPECT_TRUE(backtrace.contains("abort")) << backtrace.toStdString();

    // Installed only now, so that the count covers the reporting alone: one warning for one crash.
    const CrashWarnings warnings;
    const QStringList reported = KTCrashReporter::reportPendingCrashes();
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported[0], QString::fromLocal8Bit(backtrace));
    EXPECT_EQ(warnings.count(), 1);
    EXPECT_TRUE(pendingMarkers().isEmpty());
    EXPECT_FALSE(folder.exists(backtraceName));
    const QDir aside(folder.filePath(QStringLiteral("reported")));
    EXPECT_EQ(readFile(aside.filePath(markers[0])), marker);
    EXPECT_EQ(readFile(aside.filePath(backtraceName)), backtrace);

    EXPECT_EQ(crashEventSignals(), QList<int>{SIGABRT});

    // With the marker moved away a second launch finds nothing, and the log still holds the single
    // event.
    EXPECT_TRUE(KTCrashReporter::reportPendingCrashes().isEmpty());
    EXPECT_EQ(crashEventSignals(), QList<int>{SIGABRT});
}

struct LeftOver {
    const char *name;
    QByteArray marker;
    bool hasBacktrace;
    bool reportedBefore;  // an earlier crash of a process with the same pid
    // The signal expected in the logged event, which is 0 when the marker holds no complete signal
    // line.
    int signal;
};

class CrashReporterLeftOver : public CrashReporterTest, public ::testing::WithParamInterface<LeftOver>
{
};

TEST_P(CrashReporterLeftOver, IsReportedOnceAndMovedAside)
{
    const LeftOver &leftOver = GetParam();
    const QDir folder(KTCrashReporter::crashFolder());
    const QDir aside(folder.filePath(QStringLiteral("reported")));
    writeFile(folder.filePath(QStringLiteral("crash-4242.marker")), leftOver.marker);
    if (leftOver.hasBacktrace)
        writeFile(folder.filePath(QStringLiteral("crash-4242.backtrace")), "frame one\nframe two\n");
    // Puts files of the same names in the way, as a reused process id would. The move has to
    // replace them: the marker found there afterwards must be the new one, not the one with signal
    // 11.
    if (leftOver.reportedBefore) {
        writeFile(aside.filePath(QStringLiteral("crash-4242.marker")), "signal=11\n");
        writeFile(aside.filePath(QStringLiteral("crash-4242.backtrace")), "older\n");
    }

    const QStringList reported = KTCrashReporter::reportPendingCrashes();
    ASSERT_EQ(reported.size(), 1);
    // A crash without a backtrace still counts as reported and contributes an empty string, so the
    // list keeps one entry per crash.
    EXPECT_EQ(reported[0], leftOver.hasBacktrace ? QStringLiteral("frame one\nframe two\n") : QString());
    EXPECT_TRUE(pendingMarkers().isEmpty());
    EXPECT_EQ(readFile(aside.filePath(QStringLiteral("crash-4242.marker"))), leftOver.marker);
    EXPECT_EQ(crashEventSignals(), QList<int>{leftOver.signal});

    EXPECT_TRUE(KTCrashReporter::reportPendingCrashes().isEmpty());
}

// The cut-short marker ends before its equals sign, so no number can be read and 0 is expected.
// Each case's name becomes part of its test's name, so names must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, CrashReporterLeftOver,
    ::testing::Values(LeftOver{"complete", "signal=7\nkey=k\n", true, false, 7},
                      LeftOver{"without_backtrace", "signal=7\nkey=k\n", false, false, 7},
                      LeftOver{"cut_short_marker", "sig", true, false, 0},
                      LeftOver{"pid_reported_before", "signal=8\nkey=k\n", true, true, 8}),
    [](const auto &info) { return std::string(info.param.name); });
}
