// The service as a process: its options, a clean end on SIGTERM and SIGINT even with calls
// held, no controls unless asked for, and what it does with busy ports and catalogues.
#include "ServiceTest.h"

#include "TestSupport.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTimer>

#include <csignal>

namespace {
// An exit code of -1 stands for a process that did not end by itself: it failed to start, crashed
// or was killed after the time limit.
struct Finished {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the service with `arguments` for a start that must fail at once.
Finished runToEnd(const QStringList &arguments)
{
    QProcess process;
    process.start(DevServer::program(), arguments);
    // Also false when the program could not be started, so that case ends in the same default
    // result as a timeout.
    if (!process.waitForFinished(30000)) {
        process.kill();
        // Waits for the killed process to end, because a QProcess should not be destroyed while
        // its program is running.
        process.waitForFinished();
        return {};
    }
    // exitCode() has no meaning after a crash, so the exit status is checked first.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

// Port 0 lets the system choose a free port, so test runs do not collide. BusyPortIsReported
// overwrites the content port by its index, 3, so the order of this list must stay.
QStringList quietArguments(const QString &catalogue)
{
    return {QStringLiteral("--api-port"), QStringLiteral("0"), QStringLiteral("--content-port"), QStringLiteral("0"),
            QStringLiteral("--quiet"), QStringLiteral("--catalogue"), catalogue};
}
}

TEST(DevServerProcess, OptionsAreCheckedBeforeAnythingStarts)
{
    // A port above the limit of 65535, one that is not a number, an option without its value, and
    // an unknown option.
    const QStringList refused[] = {
        {QStringLiteral("--api-port"), QStringLiteral("70000")},
        {QStringLiteral("--content-port"), QStringLiteral("8o8o")},
        {QStringLiteral("--api-port")},
        {QStringLiteral("--colour"), QStringLiteral("blue")},
    };
    for (const QStringList &arguments : refused) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        const Finished finished = runToEnd(arguments);
        // Exit code 2 stands for wrong options; a start that fails later ends with 1, as the tests
        // below expect.
        EXPECT_EQ(finished.exitCode, 2);
        EXPECT_TRUE(finished.err.contains("usage: savorlane-devserver"));
        EXPECT_TRUE(finished.out.isEmpty());
    }
    const Finished help = runToEnd({QStringLiteral("--help")});
    // Asking for help is not an error, so its text goes to standard output and the code is 0.
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains("--test-controls"));
}

TEST(DevServerProcess, StopsCleanlyOnSignalsWithCallsHeld)
{
    const QString catalogue = ServiceFixture::makeCatalogue();
    // Each signal needs a new process, because the previous one has ended.
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        DevServer service(catalogue);
        ASSERT_TRUE(service.isRunning()) << service.errorString().toStdString();
        ASSERT_EQ(service.control(QStringLiteral("hold"), {{QStringLiteral("path"), QStringLiteral("/api/recipes/current")}}).status, 200);
        QNetworkAccessManager network;
        std::unique_ptr<QNetworkReply> held(network.get(service.networkRequest(service.apiBase().resolved(QUrl(QStringLiteral("recipes/current"))))));
        // Waits until the service reports the call as held, since a signal sent earlier would not
        // test that case. The short event loop between tries lets the network request make
        // progress, which a plain sleep would block.
        for (int tries = 0; tries < 500; ++tries) {
            const QUrl stats = service.contentBase().resolved(QUrl(QStringLiteral("/_control/stats")));
            if (service.send("GET", stats).json()[QStringLiteral("held")].toInt() == 1)
                break;
            QEventLoop loop;
            QTimer::singleShot(10, &loop, &QEventLoop::quit);
            loop.exec();
        }
        // The client still has its call open here, and that must not keep the service from ending
        // with code 0.
        EXPECT_EQ(service.stop(signal), 0);
    }
}

TEST(DevServerProcess, ControlsOnlyWhenAskedFor)
{
    // The last argument leaves the test controls off.
    DevServer service(ServiceFixture::makeCatalogue(), DevServer::defaultCertificates(), false);
    ASSERT_TRUE(service.isRunning());
    const QJsonObject failAll{{QStringLiteral("path"), QStringLiteral("/api/recipes/current")}, {QStringLiteral("fail"), 9}};
    EXPECT_EQ(service.control(QStringLiteral("rule"), failAll).status, 404);
    // Had the rule been taken despite the 404, this request would be the first of nine failures.
    EXPECT_EQ(service.api("GET", QStringLiteral("recipes/current")).status, 200);
    // Tried on the API server as well, because control() and the other control requests use the
    // content server.
    const QUrl controlOnApi = service.apiBase().resolved(QUrl(QStringLiteral("/_control/requests")));
    EXPECT_EQ(service.send("GET", controlOnApi).status, 404);
}

TEST(DevServerProcess, BusyPortIsReported)
{
    DevServer first(ServiceFixture::makeCatalogue());
    ASSERT_TRUE(first.isRunning());
    QStringList arguments = quietArguments(ServiceFixture::makeCatalogue());
    // The API port stays 0 and is free, so the content port alone causes the failure.
    arguments[3] = QString::number(first.contentBase().port());
    const Finished second = runToEnd(arguments);
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_TRUE(second.err.contains("cannot listen")) << second.err.toStdString();
    // Nothing may be printed as if the service had started, even though only one of its two ports
    // was taken.
    EXPECT_TRUE(second.out.isEmpty());
}

TEST(DevServerProcess, CatalogueFolders)
{
    // A folder with no catalogue document serves an empty catalogue.
    DevServer empty(TestSupport::makeTempDir(QStringLiteral("no-catalogue")));
    ASSERT_TRUE(empty.isRunning());
    EXPECT_EQ(empty.api("GET", QStringLiteral("recipes/available")).json().array(), QJsonArray());

    // A document that cannot be read stops it.
    const QString broken = TestSupport::makeTempDir(QStringLiteral("broken-catalogue"));
    QFile file(broken + QStringLiteral("/catalogue.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The JSON itself is valid. It is the recipe without a uuid that has to stop the start.
    file.write(R"({"recipes": [{"name": "no uuid"}]})");
    // Closing writes the buffered text to disk before the service reads the file.
    file.close();
    const Finished finished = runToEnd(quietArguments(broken));
    EXPECT_EQ(finished.exitCode, 1);
    EXPECT_TRUE(finished.err.contains("no uuid")) << finished.err.toStdString();
}
