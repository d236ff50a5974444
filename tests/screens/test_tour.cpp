// `savorlane --tour` at both idioms against the development service: a picture of every
// screen the app knows, none of them blank.
#include "DevServer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <algorithm>
#include <QImage>
#include <QProcess>
#include <QSet>

#include <sys/prctl.h>

#include <csignal>

namespace {
// Each entry is the stem of a picture's file name: the loop below puts the idiom before it and
// .png after it, so the first one becomes phone-KTOnboardingViewController.png. The list must
// match what the tour saves in both directions: an entry without a picture fails the null check,
// and a picture without an entry fails the set comparison at the end.
const QStringList screens{QStringLiteral("KTOnboardingViewController"), QStringLiteral("KTMainViewController"),
                          QStringLiteral("KTSettingsViewController"), QStringLiteral("KTTermsViewController"),
                          QStringLiteral("KTWebViewController"), QStringLiteral("KTHowItWorksViewController"),
                          QStringLiteral("KTMainViewController-previous"), QStringLiteral("KTMainViewController-library"),
                          QStringLiteral("KTMainViewController-search"), QStringLiteral("KTMainViewController-downloads"),
                          QStringLiteral("KTMainViewController-queue"), QStringLiteral("KTMainViewController-empty"), QStringLiteral("KTMainViewController-unreachable"),
                          QStringLiteral("KTRecipeClassViewController"), QStringLiteral("KTRecipeClassViewController-step3"),
                          QStringLiteral("KTRecipeClassViewController-steps"), QStringLiteral("KTRecipeClassViewController-ingredients"),
                          QStringLiteral("KTRecipeClassViewController-timer"),
                          QStringLiteral("KTRecipeDetailViewController"), QStringLiteral("KTRecipeOrderViewController"),
                          QStringLiteral("KTSettingsViewController-signedin"),
                          QStringLiteral("KTStorageViewController"),
                          QStringLiteral("KTRegistrationViewController"), QStringLiteral("KTRegistrationViewController-login"),
                          QStringLiteral("KTRegistrationViewController-alert"), QStringLiteral("KTCheckoutViewController"),
                          QStringLiteral("KTCheckoutViewController-billing"), QStringLiteral("KTCheckoutViewController-delivery"),
                          QStringLiteral("KTCheckoutViewController-confirmation")};

// How many pixels differ from the most common colour: a blank picture has none.
int pixelsOffTheCommonColour(const QImage &picture)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            ++counts[picture.pixel(x, y)];
    }
    int most = 0;
    for (const int count : counts)
        most = std::max(most, count);
    // The count of the most frequent colour is taken from the total. A 320x568 picture has 181760
    // pixels, so if 181000 share one colour the result is 760. An empty picture gives 0.
    return int(picture.width() * picture.height()) - most;
}
}

TEST(Tour, SavesAPictureOfEveryScreenAtBothIdioms)
{
    DevServer service;
    ASSERT_TRUE(service.isRunning()) << service.errorString().toStdString();
    const QString folder = TestSupport::outputDir() + QStringLiteral("/tour");
    // Pictures left by an earlier run would otherwise satisfy the checks for screens this run
    // failed to save.
    QDir(folder).removeRecursively();

    QProcess app;
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    // The app must not outlive a test that is stopped.
    app.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    app.start(QStringLiteral(SAVORLANE_APP), {QStringLiteral("--tour"), folder, QStringLiteral("--idiom"), QStringLiteral("both")});
    // Each idiom's run is stopped by the app itself after 200 s, so this only guards the app.
    ASSERT_TRUE(app.waitForFinished(480000));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);

    QSet<QString> expected;
    const std::pair<const char *, QSize> idioms[] = {{"phone", {320, 568}}, {"tablet", {1024, 768}}};
    for (const auto &[idiom, size] : idioms) {
        for (const QString &screen : screens) {
            const QString name = QLatin1String(idiom) + QLatin1Char('-') + screen + QStringLiteral(".png");
            SCOPED_TRACE(name.toStdString());
            expected.insert(name);
            // A missing file and one that cannot be decoded both load as a null image, so the next
            // check covers both, with the trace naming the picture.
            const QImage picture(QDir(folder).filePath(name));
            ASSERT_FALSE(picture.isNull());
            // The sizes in the table are logical ones: at a ratio of 2, a phone picture of
            // 640x1136 pixels still compares as 320x568.
            EXPECT_EQ(picture.size() / picture.devicePixelRatio(), size);
            EXPECT_GT(pixelsOffTheCommonColour(picture), 200) << "not one uniform colour";
        }
    }
    const QStringList saved = QDir(folder).entryList(QDir::Files);
    // The loop proved that each expected picture exists; this also catches extra files. Sets are
    // compared because the order of the directory listing does not matter.
    EXPECT_EQ(QSet<QString>(saved.begin(), saved.end()), expected);

    // The tour's service was this one: the app synced from it and asked for the terms page.
    QStringList paths;
    for (const QJsonValue &entry : service.requests())
        paths.append(entry[QStringLiteral("path")].toString());
    EXPECT_TRUE(paths.contains(QStringLiteral("/api/recipes/available")));
    EXPECT_TRUE(paths.contains(QStringLiteral("/content/pages/terms.html")));
    // Only the end of the path is compared, because the part before it depends on which recipe the
    // detail showed.
    EXPECT_TRUE(std::any_of(paths.cbegin(), paths.cend(), [](const QString &path) { return path.endsWith(QLatin1String("/hype/index.m3u8")); }))
        << "the detail played its hype";
}
