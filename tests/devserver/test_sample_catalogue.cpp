// The sample catalogue in data/ as the service serves it: every recipe is offered, the
// weeks name known recipes, and each recipe's media is on the content server. Its classes have
// the shapes the player must handle; the generator's bulk catalogues resolve too.
#include "DevServer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include <string_view>

// Starts a service on the sample data, or on a generated bulk catalogue, and compares what it
// answers with the media behind it. Each test runs a service of its own and is skipped when the
// data it needs is absent; those that call an outside program also check that it is installed.
// What ties a recipe to its media is its id: with each "-" turned into "/" it is the recipe's
// folder under content/. The file helpers turn the output of unzip and ffprobe into plain lists
// that the tests compare.
TEST(SampleCatalogue, EveryRecipeAndItsMediaAreServed)
{
    if (!QDir(DevServer::sampleCatalogue()).exists(QStringLiteral("catalogue/catalogue.json")))
        GTEST_SKIP() << "no sample catalogue in data/";
    DevServer service;
    ASSERT_TRUE(service.isRunning()) << service.errorString().toStdString();

    const QJsonArray recipes = service.api("GET", QStringLiteral("recipes/available")).json().array();
    // With no recipes the loop below would check nothing and the test would pass.
    ASSERT_FALSE(recipes.isEmpty());
    QSet<QString> uuids;
    for (const QJsonValue &recipe : recipes) {
        uuids.insert(recipe[QStringLiteral("uuid")].toString());
        const QString folder = recipe[QStringLiteral("id")].toString().replace(QLatin1Char('-'), QLatin1Char('/'));
        SCOPED_TRACE(folder.toStdString());
        // A promotional box has no steps, and so no steps archive.
        const bool hasSteps = !recipe[QStringLiteral("steps")].toArray().isEmpty();
        const std::pair<const char *, const char *> media[] = {
            {"beauty.jpg", "image/jpeg"}, {"thumbnail.jpg", "image/jpeg"}, {"loop.mov", "video/quicktime"},
            {"hype/index.m3u8", "application/vnd.apple.mpegurl"}, {"steps.zip", "application/zip"}};
        for (const auto &[name, type] : media) {
            // The name is compared as a string_view, by its text; == on two char pointers would
            // compare addresses.
            if (!hasSteps && std::string_view(name) == "steps.zip")
                continue;
            // HEAD gives the status and type without fetching the media itself.
            const DevServer::Reply head = service.content("HEAD", folder + QLatin1Char('/') + QLatin1String(name));
            EXPECT_EQ(head.status, 200) << name;
            EXPECT_EQ(head.header("Content-Type"), QByteArray(type)) << name;
        }
    }
    // The set drops repeats, so the sizes agree only if each uuid is used once. Recipes without a
    // uuid would all count as one empty string.
    EXPECT_EQ(uuids.size(), recipes.size());
    for (const char *week : {"recipes/current", "recipes/previous"}) {
        for (const QJsonValue &uuid : service.api("GET", QLatin1String(week)).json().array())
            EXPECT_TRUE(uuids.contains(uuid.toString())) << week << ' ' << uuid.toString().toStdString();
    }
}

namespace {
// Lists the entry names in the archive, one per line, folders with a final "/". If unzip fails,
// what it printed so far is returned, often nothing, and the caller's comparison then fails.
QStringList zipEntries(const QString &archive)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), archive});
    unzip.waitForFinished(30000);
    return QString::fromUtf8(unzip.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The kinds of stream ("video", "audio") of a media address, as ffprobe reads them.
QStringList streamKinds(const QUrl &url)
{
    QProcess probe;
    // The csv=p=0 form leaves out the section name, so a line holds just "audio" or "video".
    probe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                            QStringLiteral("stream=codec_type"), QStringLiteral("-of"),
                                            QStringLiteral("csv=p=0"), url.toString()});
    probe.waitForFinished(30000);
    QStringList kinds = QString::fromUtf8(probe.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // A playlist can report the same kind more than once. Without repeats and in sorted order, the
    // list can be compared with a fixed one such as {"audio"}.
    kinds.removeDuplicates();
    kinds.sort();
    return kinds;
}
}

// The shipping form's look-ups: 10001 is served (each window with the cut-off the delivery
// screen reads), 99999 is outside every area, and the codes the checkout screens use exist.
TEST(SampleCatalogue, DeliveryAreasAndDiscountCodes)
{
    if (!QDir(DevServer::sampleCatalogue()).exists(QStringLiteral("catalogue/catalogue.json")))
        GTEST_SKIP() << "no sample catalogue in data/";
    DevServer service;
    ASSERT_TRUE(service.isRunning()) << service.errorString().toStdString();

    const QJsonArray windows = service.api("GET", QStringLiteral("delivery_windows/10001")).json().array();
    // Guards the loop below, which would pass on an empty list.
    ASSERT_FALSE(windows.isEmpty());
    // isDouble() is true for a JSON number of any kind, so a cut-off that is missing or sent as
    // text fails.
    for (const QJsonValue &window : windows)
        EXPECT_TRUE(window[QStringLiteral("utc_cutoff")].isDouble()) << window[QStringLiteral("id")].toString().toStdString();
    const DevServer::Reply outside = service.api("GET", QStringLiteral("delivery_windows/99999"));
    EXPECT_EQ(outside.status, 404);
    EXPECT_EQ(outside.json()[QStringLiteral("error")][QStringLiteral("__type__")].toString(), QStringLiteral("DeliveryAreaError"));
    for (const char *code : {"TENOFF", "FIVEDOLLARS"})
        EXPECT_EQ(service.api("GET", QStringLiteral("discount_code/") + QLatin1String(code)).status, 200) << code;
}

TEST(SampleCatalogue, EveryClassOpensWithStepZeroAndOneIsLong)
{
    if (!QDir(DevServer::sampleCatalogue()).exists(QStringLiteral("catalogue/catalogue.json")))
        GTEST_SKIP() << "no sample catalogue in data/";
    SKIP_UNLESS_INSTALLED(!QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty(), "unzip");
    DevServer service;
    ASSERT_TRUE(service.isRunning()) << service.errorString().toStdString();
    int longest = 0;
    for (const QJsonValue &recipe : service.api("GET", QStringLiteral("recipes/available")).json().array()) {
        const QJsonArray steps = recipe[QStringLiteral("steps")].toArray();
        if (steps.isEmpty())
            continue;
        const QString hrid = recipe[QStringLiteral("id")].toString();
        SCOPED_TRACE(hrid.toStdString());
        EXPECT_EQ(steps[0][QStringLiteral("description")].toString(), recipe[QStringLiteral("name")].toString())
            << "step 0 is the recipe's name";
        // Each step's three files, "00" first, and nothing else in the package.
        QStringList expected{QStringLiteral("steps/")};
        for (int i = 0; i < steps.size(); ++i) {
            // The default of -1 keeps a missing index from passing as 0 on the first step.
            EXPECT_EQ(steps[i][QStringLiteral("index")].toInt(-1), i);
            for (const char *file : {"audio.mp3", "still.jpg", "video.m4v"})
                expected.append(QStringLiteral("steps/%1_%2").arg(i, 2, 10, QLatin1Char('0')).arg(QLatin1String(file)));
        }
        // Read from the disk, not through the service. replace() changes the string it is called
        // on, so it works on a copy of hrid.
        const QString archive = DevServer::sampleCatalogue() + QStringLiteral("/content/") + QString(hrid).replace(QLatin1Char('-'), QLatin1Char('/'))
            + QStringLiteral("/steps.zip");
        QStringList entries = zipEntries(archive);
        // Both lists are sorted, since the order of entries in the archive isn't what is tested; a
        // missing, extra or repeated entry still shows.
        entries.sort();
        expected.sort();
        EXPECT_EQ(entries, expected);
        // Counts step 0 as well, so a class of 12 has eleven steps after its opening one.
        longest = std::max(longest, int(steps.size()));
    }
    EXPECT_GE(longest, 12) << "one class is long enough to scroll its step list";
}

TEST(SampleCatalogue, OneHypeIsSoundWithoutPicture)
{
    if (!QDir(DevServer::sampleCatalogue()).exists(QStringLiteral("catalogue/catalogue.json")))
        GTEST_SKIP() << "no sample catalogue in data/";
    SKIP_UNLESS_INSTALLED(!QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty(), "ffprobe (ffmpeg)");
    DevServer service;
    ASSERT_TRUE(service.isRunning()) << service.errorString().toStdString();
    QStringList audioOnly;
    for (const QJsonValue &recipe : service.api("GET", QStringLiteral("recipes/available")).json().array()) {
        const QString hrid = recipe[QStringLiteral("id")].toString();
        const QString folder = QString(hrid).replace(QLatin1Char('-'), QLatin1Char('/'));
        // resolved() treats the folder as a link relative to the content base, so the base has to
        // end in "/" or its last part would be replaced.
        const QStringList kinds = streamKinds(service.contentBase().resolved(QUrl(folder + QStringLiteral("/hype/index.m3u8"))));
        // Also catches a stream that ffprobe can't read: its list is empty and so has no audio.
        EXPECT_TRUE(kinds.contains(QStringLiteral("audio"))) << hrid.toStdString() << ": " << kinds.join(u',').toStdString();
        if (kinds == QStringList{QStringLiteral("audio")})
            audioOnly.append(hrid);
    }
    // Exactly one: none would leave the case without a sample, and more would mean that pictures
    // are missing. The ids found are printed.
    EXPECT_EQ(audioOnly.size(), 1) << audioOnly.join(u' ').toStdString();
}

TEST(SampleCatalogue, ABulkCatalogueResolvesEveryContentAddress)
{
    if (!QDir(DevServer::sampleCatalogue()).exists(QStringLiteral("content")))
        GTEST_SKIP() << "no sample media in data/";
    SKIP_UNLESS_INSTALLED(!QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty(), "python3");
    const QString out = TestSupport::makeTempDir(QStringLiteral("bulk-catalogue"));
    QProcess generator;
    // Passes the generator's error output on to the test's own, where the cause of a failed run
    // can be read.
    generator.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    generator.start(QStringLiteral("python3"), {QStringLiteral(SAVORLANE_SOURCE_DIR "/tools/make-sample-catalogue"),
                                                QStringLiteral("--bulk"), QStringLiteral("1000"), QStringLiteral("--out"), out});
    // False after two minutes, and also when the program could not be started. The exit code means
    // something only once the process has finished.
    ASSERT_TRUE(generator.waitForFinished(120000));
    ASSERT_EQ(generator.exitCode(), 0);

    DevServer service(out);
    ASSERT_TRUE(service.isRunning()) << service.errorString().toStdString();
    const QJsonArray recipes = service.api("GET", QStringLiteral("recipes/available")).json().array();
    ASSERT_EQ(recipes.size(), 1000);
    // Every recipe's folder resolves inside the content folder, where the service looks; a
    // sample of them, every source recipe among them, is fetched through the service.
    const QString contentRoot = QFileInfo(out + QStringLiteral("/content")).canonicalFilePath() + QLatin1Char('/');
    QSet<QString> uuids, hrids;
    int unresolved = 0;
    for (qsizetype i = 0; i < recipes.size(); ++i) {
        const QJsonValue recipe = recipes[i];
        uuids.insert(recipe[QStringLiteral("uuid")].toString());
        hrids.insert(recipe[QStringLiteral("id")].toString());
        const QString folder = recipe[QStringLiteral("id")].toString().replace(QLatin1Char('-'), QLatin1Char('/'));
        QStringList names{QStringLiteral("beauty.jpg"), QStringLiteral("thumbnail.jpg"), QStringLiteral("loop.mov"),
                          QStringLiteral("hype/index.m3u8")};
        if (!recipe[QStringLiteral("steps")].toArray().isEmpty())
            names.append(QStringLiteral("steps.zip"));
        // Takes the first 20 recipes and then each 97th (97, 194, up to 970): 30 of the 1000,
        // which keeps the requests to 150 at most.
        const bool fetched = i < 20 || i % 97 == 0;
        for (const QString &name : names) {
            const QFileInfo file(out + QStringLiteral("/content/") + folder + QLatin1Char('/') + name);
            // canonicalFilePath() follows symbolic links, so a link that leads out of the content
            // folder counts as unresolved. The "/" at the end of contentRoot keeps a neighbour
            // such as "content-old" from matching.
            bool resolves = file.isFile() && file.canonicalFilePath().startsWith(contentRoot);
            // The service is asked only for files already found on the disk.
            if (resolves && fetched)
                resolves = service.content("HEAD", folder + QLatin1Char('/') + name).status == 200;
            // The count goes up only when a file doesn't resolve, and goes on past five while the
            // messages stop there, so one broken link pattern can't flood the output.
            if (!resolves && ++unresolved <= 5)
                ADD_FAILURE() << folder.toStdString() << '/' << name.toStdString() << " does not resolve";
        }
    }
    EXPECT_EQ(unresolved, 0);
    // As many different uuids as recipes, and the same for the ids below: the generator may not
    // repeat either while multiplying its sources.
    EXPECT_EQ(uuids.size(), 1000);
    EXPECT_EQ(hrids.size(), 1000);
    for (const char *week : {"recipes/current", "recipes/previous"}) {
        const QJsonArray listed = service.api("GET", QLatin1String(week)).json().array();
        EXPECT_FALSE(listed.isEmpty()) << week;
        for (const QJsonValue &uuid : listed)
            EXPECT_TRUE(uuids.contains(uuid.toString())) << week;
    }
}
