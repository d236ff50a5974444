#include "DevServer.h"

#include "TestSupport.h"
#include "ZipFixtures.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {
struct CliRun {
    int status = -1;
    QJsonDocument json;
    QString error;
};

// The tool against the development service, in a data root of its own.
class Cli : public ::testing::Test
{
protected:
    CliRun cli(const QStringList &arguments)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SAVORLANE_HOME"), home);
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(SAVORLANE_CLI), arguments);
        process.waitForFinished(120000);
        return {process.exitCode(), QJsonDocument::fromJson(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    DevServer server;
    QString home = TestSupport::makeTempDir(QStringLiteral("cli"));
};
}

TEST_F(Cli, SyncListSignUpAndOrder)
{
    ASSERT_TRUE(server.isRunning()) << server.errorString().toStdString();
    const CliRun synced = cli({QStringLiteral("sync")});
    ASSERT_EQ(synced.status, 0) << synced.error.toStdString();
    EXPECT_GT(synced.json.object().value(QStringLiteral("current")).toInt(), 0);

    const CliRun current = cli({QStringLiteral("list"), QStringLiteral("current")});
    ASSERT_EQ(current.status, 0);
    const QJsonObject first = current.json.array().first().toObject();
    for (const char *key : {"uuid", "id", "name", "status", "is_promo", "downloaded"})
        EXPECT_TRUE(first.contains(QLatin1String(key))) << key;

    const CliRun signedUp = cli({QStringLiteral("register"), QStringLiteral("cli@example.org"), QStringLiteral("longpassword")});
    ASSERT_EQ(signedUp.status, 0) << signedUp.error.toStdString();
    EXPECT_TRUE(cli({QStringLiteral("whoami")}).json.object().value(QStringLiteral("signed_in")).toBool()) << "the session survives the process";

    const QString orderFile = home + QStringLiteral("/order.json");
    QFile file(orderFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(QJsonObject{
        {QStringLiteral("recipe"), first.value(QStringLiteral("id"))},
        {QStringLiteral("shipping"), QJsonObject{{QStringLiteral("first_name"), QStringLiteral("Ada")}, {QStringLiteral("last_name"), QStringLiteral("Lee")},
                                                 {QStringLiteral("street"), QStringLiteral("1 Main St")}, {QStringLiteral("city"), QStringLiteral("New York")},
                                                 {QStringLiteral("province"), QStringLiteral("NY")}, {QStringLiteral("postal_code"), QStringLiteral("10001")}}},
        {QStringLiteral("card"), QJsonObject{{QStringLiteral("number"), QStringLiteral("4242424242424242")},
                                             {QStringLiteral("expiration"), QStringLiteral("12/39")}, {QStringLiteral("cvc"), QStringLiteral("123")}}},
        {QStringLiteral("window"), 0}, {QStringLiteral("promo"), QStringLiteral("TENOFF")}}).toJson());
    file.close();
    const CliRun ordered = cli({QStringLiteral("order"), orderFile});
    ASSERT_EQ(ordered.status, 0) << ordered.error.toStdString();
    EXPECT_TRUE(ordered.json.object().value(QStringLiteral("ordered")).toBool());
    EXPECT_FALSE(ordered.json.toJson().contains("4242424242424242")) << "card data is never printed";
}

// The recipes a sync stored are in the index the next process searches.
TEST_F(Cli, SearchFindsSyncedRecipesByEveryWord)
{
    ASSERT_TRUE(server.isRunning()) << server.errorString().toStdString();
    ASSERT_EQ(cli({QStringLiteral("sync")}).status, 0);
    const QJsonArray library = cli({QStringLiteral("list"), QStringLiteral("library")}).json.array();
    ASSERT_FALSE(library.isEmpty());
    const QJsonObject wanted = library.first().toObject();
    const QStringList words = wanted.value(QStringLiteral("name")).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    ASSERT_FALSE(words.isEmpty());

    const CliRun found = cli(QStringList{QStringLiteral("search")} + words);
    ASSERT_EQ(found.status, 0) << found.error.toStdString();
    QStringList uuids;
    for (const QJsonValue &recipe : found.json.array())
        uuids.append(recipe.toObject().value(QStringLiteral("uuid")).toString());
    EXPECT_TRUE(uuids.contains(wanted.value(QStringLiteral("uuid")).toString())) << words.join(QLatin1Char(' ')).toStdString();
    EXPECT_LT(uuids.size(), library.size()) << "the words narrow the catalogue";

    const CliRun none = cli({QStringLiteral("search"), QStringLiteral("zzqxv"), QStringLiteral("(\"")});
    ASSERT_EQ(none.status, 0) << none.error.toStdString();
    EXPECT_TRUE(none.json.isArray());
    EXPECT_TRUE(none.json.array().isEmpty());
}

TEST_F(Cli, FailuresAreOneLineAndExitOne)
{
    const struct {
        QStringList arguments;
        const char *says;
    } cases[] = {
        {{QStringLiteral("list"), QStringLiteral("everything")}, "unknown list"},
        {{QStringLiteral("login"), QStringLiteral("nobody@example.org"), QStringLiteral("wrong-password")}, "savorlane-cli:"},
        {{QStringLiteral("discount"), QStringLiteral("NOSUCHCODE")}, "savorlane-cli:"},
        {{QStringLiteral("order"), QStringLiteral("/nonexistent/order.json")}, "sign in first"},
        {{QStringLiteral("download"), QStringLiteral("no-such-recipe")}, "no recipe \"no-such-recipe\""},
        {{QStringLiteral("sync"), QStringLiteral("--later")}, "usage: savorlane-cli sync"},
        {{QStringLiteral("search"), QStringLiteral(" ")}, "usage: savorlane-cli search"},
    };
    for (const auto &c : cases) {
        const CliRun run = cli(c.arguments);
        EXPECT_EQ(run.status, 1) << c.arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(run.error.contains(QLatin1String(c.says))) << run.error.toStdString();
        EXPECT_EQ(run.error.trimmed().count(QLatin1Char('\n')), 0) << "one line";
    }
    EXPECT_EQ(cli({}).status, 1) << "no command prints the usage";
}

// A class download killed mid-transfer comes back from the queue file at the next run and
// completes; nothing counts as downloaded before the package has unpacked.
TEST_F(Cli, DownloadSurvivesAKilledProcessAndQueueShowsWhatIsLeft)
{
    ASSERT_TRUE(server.isRunning()) << server.errorString().toStdString();
    ASSERT_EQ(cli({QStringLiteral("sync")}).status, 0);
    const QString hrid = QStringLiteral("roast-chicken-lemon");
    const QString remote = QStringLiteral("/content/roast/chicken/lemon/steps.zip");
    server.control(QStringLiteral("rule"), {{QStringLiteral("path"), remote}, {QStringLiteral("throttle"), 20000}});

    QProcess first;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SAVORLANE_HOME"), home);
    first.setProcessEnvironment(env);
    first.setReadChannel(QProcess::StandardError);
    first.start(QStringLiteral(SAVORLANE_CLI), {QStringLiteral("download"), hrid});
    QByteArray progress;
    while (!progress.contains("%") && first.waitForReadyRead(20000))
        progress += first.readAllStandardError();
    ASSERT_TRUE(progress.contains("%")) << "the download reports progress on standard error";
    first.kill();
    first.waitForFinished();

    const CliRun queued = cli({QStringLiteral("queue")});
    ASSERT_EQ(queued.status, 0) << queued.error.toStdString();
    // The sync queued the weekly stills too; the class package leads as the active item.
    ASSERT_FALSE(queued.json.array().isEmpty());
    const QJsonObject item = queued.json.array().first().toObject();
    EXPECT_EQ(item.value(QStringLiteral("id")).toString(), hrid);
    EXPECT_EQ(item.value(QStringLiteral("asset")).toString(), QStringLiteral("class"));
    EXPECT_TRUE(item.value(QStringLiteral("active")).toBool());
    EXPECT_EQ(item.value(QStringLiteral("status")).toString(), QStringLiteral("queued")) << "a transfer cut off starts again";
    EXPECT_TRUE(cli({QStringLiteral("list"), QStringLiteral("downloads")}).json.array().isEmpty()) << "nothing stale is downloaded";

    server.control(QStringLiteral("reset"));
    const CliRun downloaded = cli({QStringLiteral("download"), hrid});
    ASSERT_EQ(downloaded.status, 0) << downloaded.error.toStdString();
    const QString folder = downloaded.json.object().value(QStringLiteral("path")).toString();
    QByteArray listing;
    ASSERT_TRUE(ZipFixtures::runTool(QStringLiteral("unzip"), {QStringLiteral("-Z1"), DevServer::sampleCatalogue() + QStringLiteral("/content/roast/chicken/lemon/steps.zip")},
                                     home, &listing));
    int files = 0;
    for (const QByteArray &name : listing.split('\n')) {
        if (name.isEmpty() || name.endsWith('/'))
            continue;
        QByteArray packed;
        ASSERT_TRUE(ZipFixtures::runTool(QStringLiteral("unzip"), {QStringLiteral("-p"), DevServer::sampleCatalogue() + QStringLiteral("/content/roast/chicken/lemon/steps.zip"), QString::fromUtf8(name)},
                                         home, &packed));
        EXPECT_EQ(ZipFixtures::readFile(folder + QLatin1Char('/') + QString::fromUtf8(name)), packed) << name.toStdString();
        ++files;
    }
    EXPECT_GT(files, 3);
    EXPECT_TRUE(cli({QStringLiteral("queue")}).json.array().isEmpty());
    EXPECT_EQ(cli({QStringLiteral("list"), QStringLiteral("downloads")}).json.array().size(), 1);
}
