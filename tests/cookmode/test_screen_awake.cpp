// The screen kept awake while a class plays (registered to run under tests/support/with-session-bus):
// a stand-in owns org.freedesktop.ScreenSaver on the private bus and records what it is asked.
#include "ScreenSaverStandIn.h"
#include "TestSupport.h"

#include "cookmode/KTScreenAwake.h"
#include "platform/KTLocalized.h"
#include "platform/KTNotificationCenter.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <functional>
#include <memory>

namespace {
bool sessionBusConnected()
{
    return QDBusConnection::sessionBus().isConnected();
}

void postApplicationState(const char *name)
{
    KTNotificationCenter::defaultCenter().post(QString::fromLatin1(name));
}

// Every message of warning level or worse, while it lives.
class Warnings
{
public:
    // The former handler is not called, so messages are recorded instead of printed until the
    // destructor puts it back.
    Warnings() { previous = qInstallMessageHandler(&Warnings::record); }
    ~Warnings() { qInstallMessageHandler(previous); }
    // Static because a message handler is a plain function with no object attached. The list
    // outlives each instance, so the cases clear it first.
    static inline QStringList seen;

private:
    static void record(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        // Tested by exclusion because QtMsgType is not in order of severity: QtInfoMsg has the
        // highest value, so a numeric "at least warning" would let it in.
        if (type != QtDebugMsg && type != QtInfoMsg)
            seen.append(message);
    }
    QtMessageHandler previous = nullptr;
};

// Lets the bus carry what was sent: a round trip to the stand-in and back.
void settle()
{
    // Mostly used once a count has reached its expected value: events keep running for 150 ms, so
    // a surplus call can show up before the count is checked again.
    QTest::qWait(150);
}
}

class ScreenAwakeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SKIP_UNLESS_INSTALLED(sessionBusConnected(), "a session bus (dbus-run-session)");
        KTLocalized::installCatalogue();
        saver = std::make_unique<ScreenSaverStandIn>();
        ASSERT_TRUE(saver->isRegistered());
    }
    void TearDown() override
    {
        // The app is in front again for the next case.
        postApplicationState("UIApplicationWillEnterForegroundNotification");
    }

    std::unique_ptr<ScreenSaverStandIn> saver;
};

TEST_F(ScreenAwakeTest, OneInhibitWhileTheClassPlaysGivenBackWhenItStops)
{
    // Takes the owning pointer by reference so that "close" can destroy the object itself.
    struct Stop {
        const char *name;
        std::function<void(std::unique_ptr<KTScreenAwake> &)> stop;
    };
    const Stop stops[] = {
        {"pause", [](auto &awake) { awake->setPlaying(false); }},
        {"background", [](auto &) { postApplicationState("UIApplicationDidEnterBackgroundNotification"); }},
        {"close", [](auto &awake) { awake.reset(); }},
    };
    for (const auto &stop : stops) {
        SCOPED_TRACE(stop.name);
        // A fresh stand-in per way of stopping; the old one leaves the bus first.
        saver.reset();
        saver = std::make_unique<ScreenSaverStandIn>();
        ASSERT_TRUE(saver->isRegistered());
        auto awake = std::make_unique<KTScreenAwake>();
        awake->setPlaying(true);
        // Said twice on purpose: the repeat must not lead to a second inhibit.
        awake->setPlaying(true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return saver->inhibits.size() == 1; }, 5000));
        settle();
        ASSERT_EQ(saver->inhibits.size(), 1) << "one inhibit however often the class is said to play";
        EXPECT_EQ(saver->inhibits.first().first, QStringLiteral("Savorlane"));
        EXPECT_EQ(saver->inhibits.first().second, QStringLiteral("A cooking class is playing"));

        stop.stop(awake);
        ASSERT_TRUE(QTest::qWaitFor([&] { return saver->uninhibits.size() == 1; }, 5000));
        settle();
        EXPECT_EQ(saver->uninhibits, QList<uint>{41}) << "the cookie the inhibit gave";
        EXPECT_EQ(saver->inhibits.size(), 1);
        if (awake) {
            EXPECT_FALSE(awake->isInhibiting());
        }
        // TearDown runs only after the whole loop, so the next round needs its own return to the
        // front.
        postApplicationState("UIApplicationWillEnterForegroundNotification");
    }
}

TEST_F(ScreenAwakeTest, BackInFrontStillPlayingInhibitsAgain)
{
    KTScreenAwake awake;
    awake.setPlaying(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return saver->inhibits.size() == 1; }, 5000));
    postApplicationState("UIApplicationDidEnterBackgroundNotification");
    // Must not inhibit now, yet the class still counts as playing when the app comes back to the
    // front.
    awake.setPlaying(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return saver->uninhibits.size() == 1; }, 5000));
    settle();
    EXPECT_EQ(saver->inhibits.size(), 1) << "nothing is held in the background, playing or not";

    postApplicationState("UIApplicationWillEnterForegroundNotification");
    ASSERT_TRUE(QTest::qWaitFor([&] { return saver->inhibits.size() == 2; }, 5000));
    awake.setPlaying(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return saver->uninhibits.size() == 2; }, 5000));
    // The lists grow over the whole case, so both cookies are here. The parentheses keep the macro
    // from splitting its arguments at the comma inside the braces.
    EXPECT_EQ(saver->uninhibits, (QList<uint>{41, 42}));
}

// Play and pause faster than the bus answers: what comes back is given back, and the last word
// (pause, or the screen gone) holds.
TEST_F(ScreenAwakeTest, AStopBeforeTheAnswerGivesTheCookieBack)
{
    {
        KTScreenAwake awake;
        // The test runs no event loop between these calls, so answers are left to the wait below.
        // The second play has to make do with the request already under way: four calls, one
        // inhibit, one uninhibit.
        awake.setPlaying(true);
        awake.setPlaying(false);
        awake.setPlaying(true);
        awake.setPlaying(false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return saver->uninhibits.size() == 1; }, 5000));
        settle();
        EXPECT_EQ(saver->inhibits.size(), 1);
        EXPECT_EQ(saver->held(), 0);
        EXPECT_FALSE(awake.isInhibiting());
    }
    {
        KTScreenAwake awake;
        awake.setPlaying(true);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return saver->uninhibits.size() == 2; }, 5000));
    settle();
    EXPECT_EQ(saver->inhibits.size(), 2);
    EXPECT_EQ(saver->held(), 0) << "a screen gone before the answer still gives its cookie back";
}

TEST_F(ScreenAwakeTest, WithoutTheServiceNothingHappensAndNothingIsSaid)
{
    // The bus stays and only the name loses its owner, so requests are answered with an error.
    saver.reset();
    Warnings warnings;
    Warnings::seen.clear();
    KTScreenAwake awake;
    for (int round = 0; round < 3; ++round) {
        awake.setPlaying(true);
        settle();
        EXPECT_FALSE(awake.isInhibiting()) << "an error answer leaves nothing held";
        awake.setPlaying(false);
    }
    EXPECT_TRUE(Warnings::seen.isEmpty()) << Warnings::seen.join(QLatin1Char('\n')).toStdString();
}

// Run by the case below in a process of its own, where no session bus is known.
TEST(ScreenAwakeWithoutBus, DISABLED_NothingHappensAndNothingIsSaid)
{
    // The DISABLED_ prefix keeps this case out of the ordinary run, and plain TEST avoids the
    // fixture, which would skip it for want of a bus.
    ASSERT_FALSE(sessionBusConnected());
    Warnings warnings;
    Warnings::seen.clear();
    KTScreenAwake awake;
    awake.setPlaying(true);
    settle();
    EXPECT_FALSE(awake.isInhibiting());
    awake.setPlaying(false);
    postApplicationState("UIApplicationDidEnterBackgroundNotification");
    EXPECT_TRUE(Warnings::seen.isEmpty()) << Warnings::seen.join(QLatin1Char('\n')).toStdString();
}

// QtDBus shares one session connection per process, so being without a bus takes a fresh process.
TEST(ScreenAwakeWithoutBusLauncher, WithoutABusNothingHappens)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    environment.remove(QStringLiteral("SAVORLANE_PRIVATE_SESSION_BUS"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // A disabled test needs the flag as well as the filter. The dot in the filter leaves out
    // ScreenAwakeWithoutBusLauncher, so the child does not start a child of its own.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_also_run_disabled_tests"),
                                                            QStringLiteral("--gtest_filter=ScreenAwakeWithoutBus.*")});
    ASSERT_TRUE(child.waitForFinished(30000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // gtest can also exit with 0 when the filter matches nothing; the count shows that the case
    // ran.
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}
