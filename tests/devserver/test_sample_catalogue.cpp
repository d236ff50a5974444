// The sample catalogue in data/ as the service serves it: every recipe is offered, the
// weeks name known recipes, and each recipe's media is on the content server.
#include "DevServer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include <string_view>

TEST(SampleCatalogue, EveryRecipeAndItsMediaAreServed)
{
    if (!QDir(DevServer::sampleCatalogue()).exists(QStringLiteral("catalogue/catalogue.json")))
        GTEST_SKIP() << "no sample catalogue in data/";
    DevServer service;
    ASSERT_TRUE(service.isRunning()) << service.errorString().toStdString();

    const QJsonArray recipes = service.api("GET", QStringLiteral("recipes/available")).json().array();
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
            if (!hasSteps && std::string_view(name) == "steps.zip")
                continue;
            const DevServer::Reply head = service.content("HEAD", folder + QLatin1Char('/') + QLatin1String(name));
            EXPECT_EQ(head.status, 200) << name;
            EXPECT_EQ(head.header("Content-Type"), QByteArray(type)) << name;
        }
    }
    EXPECT_EQ(uuids.size(), recipes.size());
    for (const char *week : {"recipes/current", "recipes/previous"}) {
        for (const QJsonValue &uuid : service.api("GET", QLatin1String(week)).json().array())
            EXPECT_TRUE(uuids.contains(uuid.toString())) << week << ' ' << uuid.toString().toStdString();
    }
}
