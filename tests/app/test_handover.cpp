// One application per user and data root, with real processes of the app: a later launch hands
// its link to the running one and ends at once, without a window; a crashed instance leaves
// nothing that stops the next launch; separate data roots never meet. The app reports its first
// frame and an opened detail through its debug log (savorlane.app, savorlane.screens).
#include "SampleCatalogueImport.h"
#include "TestSupport.h"

#include "core/KTDataManager.h"
#include "model/KTRecipe.h"
#include "presentation/KTInstanceChannel.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QJsonArray>
#include <QLocalSocket>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

namespace {
const QString kFirstFrame = QStringLiteral("first frame on screen");
const QString kDetail = QStringLiteral("recipe detail on screen: ");

// One launch of the app, offscreen, on a data root, with its output kept as it arrives.
class AppProcess
{
public:
    explicit AppProcess(const QString &home, const QStringList &arguments = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("SAVORLANE_HOME"), home);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("savorlane.app.debug=true\nsavorlane.screens.debug=true"));
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&process, &QProcess::readyRead, [this] { seen += QString::fromUtf8(process.readAll()); });
        clock.start();
        process.start(QStringLiteral(SAVORLANE_APP), QStringList{QStringLiteral("--idiom"), QStringLiteral("phone")} + arguments);
    }
    ~AppProcess()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    bool waitFor(const QString &text, int milliseconds = 20000)
    {
        return QTest::qWaitFor([&] { return seen.contains(text) || process.state() == QProcess::NotRunning; }, milliseconds)
            && seen.contains(text);
    }
    // Milliseconds from the start to the process's end, or -1 when it is still running after
    // `milliseconds`.
    qint64 waitForExit(int milliseconds)
    {
        if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, milliseconds))
            return -1;
        return clock.elapsed();
    }
    bool isRunning() const { return process.state() != QProcess::NotRunning; }
    int exitCode() const { return process.exitCode(); }
    QString output() const { return seen; }
    void kill()
    {
        process.kill();
        process.waitForFinished(5000);
    }

private:
    QProcess process;
    QString seen;
    QElapsedTimer clock;
};

// A data root opening on the main screen over the sample catalogue, synced from the
// development service by this process: the one the launches below share.
class HandOver : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        server = startCatalogueService();
        KTDataManager::onBoardingShown(true);
        const auto stored = KTRecipe::all();
        if (!stored.isEmpty())
            hrid = stored.first()->hrid().value_or(QString());
    }
    static void TearDownTestSuite() { stopCatalogueService(server); }
    void SetUp() override { ASSERT_FALSE(hrid.isEmpty()) << "the sample catalogue is stored"; }

    static QString home() { return TestSupport::dataRoot(); }
    static QString link() { return QStringLiteral("savorlane://recipe/") + hrid; }

    static inline DevServer *server = nullptr;
    static inline QString hrid;
};

// The later launch must be gone within 2 s with no window of its own, which is when the
// running one opens the detail. An instrumented build starts, and ends with its leak scan,
// several times slower, so there only the hand-over itself is checked.
#ifdef __SANITIZE_ADDRESS__
constexpr int kHandOverMs = 20000;
#else
constexpr int kHandOverMs = 2000;
#endif

void expectHandedOver(AppProcess &later)
{
    const qint64 exitedAfter = later.waitForExit(kHandOverMs);
    EXPECT_GE(exitedAfter, 0) << "still running after " << kHandOverMs << " ms:\n" << later.output().toStdString();
    EXPECT_EQ(later.exitCode(), 0) << later.output().toStdString();
    EXPECT_FALSE(later.output().contains(kFirstFrame)) << "it showed a window:\n" << later.output().toStdString();
}
}

TEST_F(HandOver, ALaterLaunchHandsItsLinkToTheRunningInstance)
{
    AppProcess running(home());
    ASSERT_TRUE(running.waitFor(kFirstFrame)) << running.output().toStdString();

    const struct {
        const char *name;
        QStringList arguments;
        bool opens;
    } launches[] = {
        {"a link of another host: only the window comes forward", {QStringLiteral("savorlane://other/x")}, false},
        {"no link", {}, false},
        {"the recipe's link", {link()}, true},
    };
    for (const auto &launch : launches) {
        SCOPED_TRACE(launch.name);
        AppProcess later(home(), launch.arguments);
        expectHandedOver(later);
    }
    EXPECT_TRUE(running.waitFor(kDetail + hrid)) << running.output().toStdString();
    EXPECT_EQ(running.output().count(kDetail), 1) << "only the recipe's link opened a detail";
    EXPECT_TRUE(running.isRunning());
}

TEST_F(HandOver, AKilledInstancesSuccessorTakesOver)
{
    {
        AppProcess crashed(home());
        ASSERT_TRUE(crashed.waitFor(kFirstFrame)) << crashed.output().toStdString();
        crashed.kill();
    }
    // Its socket and lock file are still there: the next launch becomes the instance, opening
    // its own link once its main screen is up.
    AppProcess successor(home(), {link()});
    ASSERT_TRUE(successor.waitFor(kFirstFrame)) << successor.output().toStdString();
    EXPECT_TRUE(successor.waitFor(kDetail + hrid)) << successor.output().toStdString();

    AppProcess later(home(), {link()});
    expectHandedOver(later);
    EXPECT_TRUE(successor.isRunning());
}

TEST_F(HandOver, LaunchesOnSeparateDataRootsDoNotMeet)
{
    AppProcess first(home());
    ASSERT_TRUE(first.waitFor(kFirstFrame)) << first.output().toStdString();
    AppProcess apart(TestSupport::makeTempDir(QStringLiteral("handover-apart")), {link()});
    EXPECT_TRUE(apart.waitFor(kFirstFrame)) << "it is an application of its own:\n" << apart.output().toStdString();
    EXPECT_TRUE(apart.isRunning());
    EXPECT_FALSE(first.output().contains(kDetail)) << "the link never reached the other data root's instance";
}

TEST_F(HandOver, LaunchesAtTheSameMomentLeaveOneInstance)
{
    const QString fresh = TestSupport::makeTempDir(QStringLiteral("handover-together"));
    std::vector<std::unique_ptr<AppProcess>> launches;
    for (int i = 0; i < 3; ++i)
        launches.push_back(std::make_unique<AppProcess>(fresh));
    // The ones that lost the race hand over to the winner as soon as it answers.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return std::count_if(launches.begin(), launches.end(), [](const auto &l) { return !l->isRunning(); }) == 2;
    }, 20000));
    for (const auto &launch : launches) {
        if (!launch->isRunning()) {
            EXPECT_EQ(launch->exitCode(), 0) << launch->output().toStdString();
        }
    }
    QTest::qWait(1000);
    EXPECT_EQ(std::count_if(launches.begin(), launches.end(), [](const auto &l) { return l->isRunning(); }), 1)
        << "one instance keeps running";
}

// Any program of the user can write to the socket: a line over 4 KiB is dropped unanswered,
// even one that starts as a valid link, and the instance goes on taking launches.
TEST_F(HandOver, TheRunningInstanceDropsAnOverLongLine)
{
    AppProcess running(home());
    ASSERT_TRUE(running.waitFor(kFirstFrame)) << running.output().toStdString();
    QLocalSocket forged;
    forged.connectToServer(KTInstanceChannel::serverName());
    ASSERT_TRUE(forged.waitForConnected(5000)) << forged.errorString().toStdString();
    forged.write(link().toUtf8() + "?pad=" + QByteArray(5000, 'a') + '\n');
    ASSERT_TRUE(QTest::qWaitFor([&] { return forged.state() == QLocalSocket::UnconnectedState; }, 5000));
    EXPECT_FALSE(forged.readAll().contains("ok"));

    AppProcess later(home(), {link()});
    expectHandedOver(later);
    EXPECT_TRUE(running.waitFor(kDetail + hrid)) << running.output().toStdString();
    EXPECT_EQ(running.output().count(kDetail), 1) << "the dropped line opened nothing";
}
