/*
 * Kills a process in the middle of a large save and checks that the database holds the whole save
 * or none of it. The parent test starts its own executable again to run the child test, waits for
 * the word SAVING on its output, kills it after a delay and opens the database file it left. The
 * two share nothing but that output and the home directory passed in the environment.
 */
#include "core/KTDataManager.h"
#include "model/KTRecipe.h"
#include "store/KTManagedObjectContext.h"
#include "store/KTSqlite.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QThread>

#include <cstdio>

namespace {
constexpr int kRecipes = 1000;

// Each recipe brings 8 steps, so a full save holds 1000 recipes, 8000 steps and 8000 links, which
// the parent counts. Tags repeat every 20 recipes: numbers 3, 23 and 43 share t3.
QVariantMap recipe(int i)
{
    QVariantList steps;
    for (int s = 1; s <= 8; ++s)
        steps.append(QVariantMap{{QStringLiteral("index"), s}, {QStringLiteral("description"), QStringLiteral("Step %1").arg(s)}});
    return {{QStringLiteral("uuid"), QStringLiteral("crash-%1").arg(i)},
            {QStringLiteral("id"), QStringLiteral("crash-%1").arg(i)},
            {QStringLiteral("name"), QStringLiteral("Recipe %1").arg(i)},
            {QStringLiteral("steps"), steps},
            {QStringLiteral("tags"), QStringList{QStringLiteral("t%1").arg(i % 20)}},
            {QStringLiteral("variants"), QVariantList{QVariantMap{{QStringLiteral("uuid"), QStringLiteral("cv-%1").arg(i)},
                                                                  {QStringLiteral("price"), 1000 + i}}}}};
}
}

// One large save, killed from outside while it runs.
TEST(StoreCrashChild, DISABLED_LargeSave)
{
    KTDataManager::initialize();
    for (int i = 0; i < kRecipes; ++i)
        KTRecipe::importFromDictionary(recipe(i), KTDataManager::context());
    std::printf("SAVING\n");
    // Output to a pipe is buffered, so without the flush the parent would not see the word until
    // much later.
    std::fflush(stdout);
    ASSERT_TRUE(KTDataManager::save());
    std::printf("SAVED\n");
    std::fflush(stdout);
}

TEST(StoreCrash, KilledDuringASaveLeavesAllOrNothing)
{
    QSet<qint64> outcomes;
    for (const int delayMs : {0, 5, 15, 40, 100, 250}) {
        const QString home = TestSupport::makeTempDir(QStringLiteral("crash"));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SAVORLANE_HOME"), home);
        env.insert(QStringLiteral("SAVORLANE_CHILD_TEST"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        // The child test is disabled to keep it out of ordinary runs, so the second argument is
        // needed as well as the filter.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=StoreCrashChild.DISABLED_LargeSave"), QStringLiteral("--gtest_also_run_disabled_tests")});
        QByteArray output;
        // Output is collected because the word may arrive after other test output or split over
        // two reads. The loop also ends when the child exits or stays silent for 60 seconds, and
        // the assertion then fails.
        while (!output.contains("SAVING") && child.waitForReadyRead(60000))
            output += child.readAllStandardOutput();
        ASSERT_TRUE(output.contains("SAVING")) << output.toStdString();
        QThread::msleep(delayMs);
        child.kill();
        // The child must be gone before its database is opened.
        child.waitForFinished();

        const QString path = home + QStringLiteral("/support/db");
        KTSqliteDatabase db(path, false);
        ASSERT_TRUE(db.isOpen()) << "delay " << delayMs;
        auto check = db.prepare(QStringLiteral("PRAGMA integrity_check"));
        ASSERT_TRUE(check.step());
        EXPECT_EQ(check.text(0), QStringLiteral("ok")) << "delay " << delayMs;
        // Gives -1 when the query yields no row, which matches neither allowed recipe count.
        const auto count = [&](const QString &sql) {
            auto statement = db.prepare(sql);
            return statement.step() ? statement.int64(0) : -1;
        };
        const qint64 recipes = count(QStringLiteral("SELECT count(*) FROM \"Product\" WHERE entity = 'Recipe'"));
        const qint64 steps = count(QStringLiteral("SELECT count(*) FROM \"RecipeStep\""));
        const qint64 links = count(QStringLiteral("SELECT count(*) FROM \"Recipe_steps\""));
        EXPECT_TRUE(recipes == 0 || recipes == kRecipes) << "delay " << delayMs << ": " << recipes << " recipes";
        // Checked against the recipes found, so both outcomes fit: 0 recipes need 0 steps, and
        // 1000 need 8000. Recipes saved without their steps or links would show here.
        EXPECT_EQ(steps, recipes * 8) << "delay " << delayMs;
        EXPECT_EQ(links, steps) << "delay " << delayMs;
        outcomes.insert(recipes);
    }
    // Not a requirement, but a sign the kills landed on both sides of the commit.
    std::printf("outcomes seen: %s\n", outcomes.contains(0) && outcomes.contains(kRecipes) ? "none and all" : "one kind");
}
