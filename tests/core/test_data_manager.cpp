/*
 * Checks how KTDataManager keeps settings and the signed-in session. The fixture works inside the
 * test process: it clears five keys, then judges each setter by the settings file's modification
 * time and by the number of terms notifications that arrive. The session tests instead run two
 * DISABLED_ tests by name in child processes that share one home directory, so whatever the second
 * launch reports had to be read from disk. Between launches the parent can replace the stored
 * bytes, and it learns the outcome from one printed line.
 */
#include "account/KTSession.h"
#include "core/KTDataManager.h"
#include "platform/KTAppPaths.h"
#include "platform/KTNotificationCenter.h"
#include "platform/KTSecretStore.h"
#include "platform/KTUserDefaults.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QCborMap>
#include <QCborValue>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QTimeZone>

#include <sys/stat.h>

#include <cstdio>

namespace {
const QString kSessionId = QStringLiteral("sess-7f3a9c-do-not-log");

// Nanoseconds are kept because two writes within the same second would otherwise compare equal.
struct StatStamp {
    qint64 seconds = 0;
    qint64 nanos = 0;
    bool operator==(const StatStamp &) const = default;
};

// The result of stat is not checked: for a file that does not exist yet the zeroed struct gives
// {0, 0}, so creating the file counts as a change.
StatStamp modified(const QString &path)
{
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return {info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
}

// Gives 0 when stat fails, which matches none of the modes the tests expect.
mode_t modeBits(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 0777;
}

class DataManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KTDataManager::initialize();
        // The defaults outlive a single test, so a value left by an earlier one would make a first
        // write look like a repeat.
        for (const auto &key : {KTDataManager::kAgreedToTermsKey, KTDataManager::kCurrentWeekKey,
                                KTDataManager::kPreviousWeekKey, KTDataManager::kLastUpdatedKey,
                                KTDataManager::kOnboardingShownKey})
            KTDataManager::defaults().removeObject(key);
        // Registered after the keys are cleared. The tests read termsPosts right after a call, so
        // they rely on the notification being delivered before the setter returns.
        observer = KTNotificationCenter::defaultCenter().addObserver(
            this, KTDataManager::kTermsUpdateNotification, nullptr, [this](const KTNotification &) { ++termsPosts; });
    }
    // The callback captures this fixture object, which is destroyed after the test, so it must be
    // unregistered here.
    void TearDown() override { KTNotificationCenter::defaultCenter().removeObserver(observer); }

    // True when the call wrote the settings file.
    bool writes(const std::function<void()> &call)
    {
        const QString file = KTDataManager::defaults().filePath();
        const StatStamp before = modified(file);
        // File timestamps can be coarser than the time between two calls; without the pause a real
        // write could keep the old stamp.
        QThread::msleep(5);
        call();
        // Sees only writes finished by the time the call returns, so a setter that saved later
        // would be reported as not writing.
        return !(modified(file) == before);
    }

    int termsPosts = 0;
    KTNotificationCenter::Token observer = 0;
};
}

TEST_F(DataManagerTest, WeekListsAndLastUpdatedWriteOnlyWhenTheyChange)
{
    const QStringList week{QStringLiteral("uuid-1"), QStringLiteral("uuid-2")};
    EXPECT_TRUE(writes([&] { KTDataManager::currentWeek(week); }));
    EXPECT_FALSE(writes([&] { KTDataManager::currentWeek(week); }));
    // The same two entries in the other order count as a new value, since list comparison respects
    // order.
    EXPECT_TRUE(writes([&] { KTDataManager::currentWeek({QStringLiteral("uuid-2"), QStringLiteral("uuid-1")}); }));
    EXPECT_TRUE(writes([&] { KTDataManager::previousWeek(week); }));
    EXPECT_FALSE(writes([&] { KTDataManager::previousWeek(week); }));
    EXPECT_EQ(KTDataManager::previousWeek(), week);

    const QDateTime when = QDateTime::fromSecsSinceEpoch(1394039049, Qt::UTC);
    EXPECT_TRUE(writes([&] { KTDataManager::lastUpdated(when); }));
    // QDateTime equality compares instants: 17:04:09 UTC reads 02:04:09 the next day in Tokyo, yet
    // it must not cause a write.
    EXPECT_FALSE(writes([&] { KTDataManager::lastUpdated(when.toTimeZone(QTimeZone("Asia/Tokyo"))); }))
        << "the same instant in another zone is the same date";
    EXPECT_EQ(KTDataManager::lastUpdated(), when);
    EXPECT_EQ(termsPosts, 0);
}

TEST_F(DataManagerTest, OnboardingFlagIsWrittenEveryTime)
{
    EXPECT_FALSE(KTDataManager::onBoardingShown());
    EXPECT_TRUE(writes([] { KTDataManager::onBoardingShown(true); }));
    // Unlike the week lists, this setter writes even when the value is unchanged.
    EXPECT_TRUE(writes([] { KTDataManager::onBoardingShown(true); }));
    EXPECT_TRUE(KTDataManager::onBoardingShown());
}

TEST_F(DataManagerTest, AgreedToTermsStoresRemovesAndPostsOnlyOnChange)
{
    const QDateTime accepted = QDateTime::fromSecsSinceEpoch(1500000000, Qt::UTC);
    // The key was removed in SetUp, so both calls replace nothing with nothing and still post,
    // taking the count from 0 to 2.
    KTDataManager::agreedToTerms(std::nullopt);
    KTDataManager::agreedToTerms(std::nullopt);
    EXPECT_EQ(termsPosts, 2) << "with nothing stored every call posts, nil included";

    KTDataManager::agreedToTerms(accepted);
    EXPECT_EQ(termsPosts, 3);
    EXPECT_FALSE(writes([&] { KTDataManager::agreedToTerms(accepted); }));
    EXPECT_EQ(termsPosts, 3) << "the stored date again posts nothing";

    KTDataManager::agreedToTerms(std::nullopt);
    EXPECT_EQ(termsPosts, 4);
    // Passing nullopt deletes the key instead of storing an empty value.
    EXPECT_FALSE(KTDataManager::defaults().contains(KTDataManager::kAgreedToTermsKey));
}

TEST_F(DataManagerTest, TermsComplianceNeedsAnAcceptanceStrictlyAfterTheTermsDate)
{
    const QDateTime terms = KTDataManager::termsDate();
    ASSERT_TRUE(terms.isValid());
    // Converted to local time first because midnight is tested in the machine's own zone, whatever
    // zone termsDate() uses.
    EXPECT_EQ(terms.toLocalTime().time(), QTime(0, 0)) << "the terms day starts at local midnight";

    struct Case {
        const char *name;
        std::optional<QDateTime> accepted;
        bool compliant;
    };
    // The comparison is strict: acceptance at terms + 0 s fails and at terms + 1 s passes. Each
    // case overwrites the acceptance stored by the one before.
    const Case cases[] = {
        {"never accepted", std::nullopt, false},
        {"a second before", terms.addSecs(-1), false},
        {"on the very instant", terms, false},
        {"a second after", terms.addSecs(1), true},
    };
    for (const auto &c : cases) {
        KTDataManager::agreedToTerms(c.accepted);
        EXPECT_EQ(KTDataManager::isTermsCompliant(), c.compliant) << c.name;
    }
}

// ---- Launches in child processes: what a fresh start makes of the stored session ----

TEST(DataManagerChild, DISABLED_SaveSignedInSession)
{
    // Google Test skips names starting with DISABLED_ in a normal run, so this body writes a
    // session only when a parent test launches it.
    KTDataManager::initialize();
    auto session = KTDataManager::session();
    session->ID = kSessionId;
    session->user()->uuid = QStringLiteral("user-uuid-1");
    session->user()->email = QStringLiteral("cook@example.org");
    // saveSession() takes no argument, so the edits above have to be made on the object session()
    // returned.
    KTDataManager::saveSession();
}

TEST(DataManagerChild, DISABLED_ReportSession)
{
    KTDataManager::initialize();
    const auto session = KTDataManager::session();
    // Prints a verdict on the identifier and not its value, because the parent asserts that the
    // identifier is absent from this output. The parent matches the line literally, so its format
    // must stay in step with those checks.
    std::printf("LOGGED_IN=%d EMAIL=%s ID=%s\n", KTDataManager::isLoggedIn() ? 1 : 0,
                qPrintable(session->user()->email.value_or(QStringLiteral("-"))),
                session->ID ? (*session->ID == kSessionId ? "same" : "other") : "none");
}

namespace {
// One simulated installation. Runs on the same Launch share its home and act as successive starts;
// a new Launch begins with its own directory.
struct Launch {
    QString home = TestSupport::makeTempDir(QStringLiteral("launch"));

    TestSupport::ChildResult run(const char *test) const
    {
        // Every category on, so a leaked identifier would show up in the output.
        return TestSupport::runChildTest(QStringLiteral("DataManagerChild.DISABLED_") + QLatin1String(test), home,
                                         {QStringLiteral("QT_LOGGING_RULES=savorlane.*=true")});
    }
    QString settingsPath() const { return home + QStringLiteral("/preferences/Savorlane.settings"); }
    // Returns void because ASSERT_TRUE needs it; a failed open marks the test failed but leaves
    // only this helper. The file closes on return, before the next child starts.
    void writeSettings(const QByteArray &bytes) const
    {
        QDir().mkpath(home + QStringLiteral("/preferences"));
        QFile file(settingsPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // A file that cannot be opened gives empty bytes.
    QByteArray readSettings() const
    {
        QFile file(settingsPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The settings file with its "session" entry replaced.
    void replaceSession(const QCborValue &value) const
    {
        // The other entries are carried over, so the session is the only difference the next
        // launch meets.
        QCborMap settings = QCborValue::fromCbor(readSettings()).toMap();
        settings.insert(QStringLiteral("session"), value);
        writeSettings(QCborValue(settings).toCbor());
    }
};
}

TEST(SessionRestore, SignedInSessionSurvivesARestartWithItsIdentifierKeptApart)
{
    Launch launch;
    const auto saved = launch.run("SaveSignedInSession");
    ASSERT_EQ(saved.exitCode, 0) << saved.output.toStdString();
    const auto restored = launch.run("ReportSession");
    ASSERT_EQ(restored.exitCode, 0) << restored.output.toStdString();
    EXPECT_TRUE(restored.output.contains(QStringLiteral("LOGGED_IN=1 EMAIL=cook@example.org ID=same")))
        << restored.output.toStdString();

    // Searching the raw bytes works because CBOR stores text as plain UTF-8, even inside a nested
    // byte string.
    EXPECT_FALSE(launch.readSettings().contains(kSessionId.toUtf8())) << "the settings file never holds the identifier";
    EXPECT_FALSE(saved.output.contains(kSessionId)) << "the identifier reached a log";
    EXPECT_FALSE(restored.output.contains(kSessionId)) << "the identifier reached a log";

    const QString secrets = launch.home + QStringLiteral("/preferences/secrets.cbor");
    ASSERT_TRUE(QFile::exists(secrets));
    EXPECT_EQ(modeBits(secrets), 0600u);
    EXPECT_EQ(modeBits(launch.settingsPath()), 0600u);
    // The directory has the owner's execute bit as well, without which its files could not be
    // reached.
    EXPECT_EQ(modeBits(launch.home + QStringLiteral("/preferences")), 0700u);
}

TEST(SessionRestore, DamagedStoredSessionGivesAFreshSignedOutSession)
{
    Launch template_;
    ASSERT_EQ(template_.run("SaveSignedInSession").exitCode, 0);
    // The session entry is a byte string nested in the settings map. It must not be empty, or the
    // truncated case below would not be testing a cut archive.
    const QByteArray good = QCborValue::fromCbor(template_.readSettings()).toMap().value(QStringLiteral("session")).toByteArray();
    ASSERT_FALSE(good.isEmpty());

    // Well-formed CBOR that names a different class, so decoding succeeds and the class check has
    // to refuse it. It is encoded to bytes below to have the same outer type as a real session
    // entry.
    QCborMap foreign;
    foreign.insert(QStringLiteral("$class"), QStringLiteral("KTRecipe"));
    foreign.insert(QStringLiteral("$version"), 1);
    const std::pair<const char *, QCborValue> cases[] = {
        {"truncated archive", QCborValue(good.left(good.size() / 2))},
        {"random bytes", QCborValue(QByteArray::fromHex("deadbeef00ff13"))},
        {"archive of another class", QCborValue(QCborValue(foreign).toCbor())},
        {"text instead of data", QCborValue(QStringLiteral("session"))},
        {"an old platform archive", QCborValue(QByteArray("bplist00\xd4\x01\x02\x03\x04\x05\x06\x07\x08"))},
    };
    for (const auto &[name, value] : cases) {
        // Each case starts from a properly saved session in its own home. Only the settings entry
        // is then replaced and secrets.cbor is left as saved, so ID=none also shows that a
        // leftover secret does not sign anyone in.
        Launch launch;
        ASSERT_EQ(launch.run("SaveSignedInSession").exitCode, 0);
        launch.replaceSession(value);
        const auto result = launch.run("ReportSession");
        EXPECT_EQ(result.exitCode, 0) << name << ": " << result.output.toStdString();
        EXPECT_TRUE(result.output.contains(QStringLiteral("LOGGED_IN=0 EMAIL=- ID=none"))) << name << ": " << result.output.toStdString();
    }
}

TEST(SessionRestore, UnreadableSettingsFileStartsSignedOut)
{
    Launch launch;
    // The length is given because the literal contains a zero byte, at which a plain C string
    // would end: 2 + 21 + 2 = 25 bytes.
    launch.writeSettings(QByteArray("\xff\xfe not a settings file \x00\x01", 25));
    const auto result = launch.run("ReportSession");
    EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
    EXPECT_TRUE(result.output.contains(QStringLiteral("LOGGED_IN=0 EMAIL=- ID=none"))) << result.output.toStdString();
}
