// Recipe search against SQLite FTS5 (porter tokenizer, prefix queries), side by side in one
// run over the same 10,000 sample recipes and the same 200 queries of one to three words, each
// word cut to a prefix. Prints the index build times, and the p50 and p99 latency of
// KTDataManager::recipeKeywordSearch (text in, recipes of the shared context out), of the
// search service alone (identifiers in order) and of FTS5 (uuids in the same order).
//   bench_search [recipes] [queries]   (default 10000 and 200)
#include "core/KTDataManager.h"
#include "search/KTKeywordPredicate.h"
#include "search/KTSearchAnalyzer.h"
#include "search/KTSearchService.h"
#include "model/KTRecipe.h"
#include "store/KTCoreDataStack.h"
#include "store/KTManagedObjectContext.h"
#include "platform/KTDispatch.h"
#include "sample_catalogue.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

namespace {
struct Text {
    QString uuid, stamp, name, body;
};

QList<Text> textsOf(const QList<QVariantMap> &recipes)
{
    QList<Text> texts;
    for (const auto &recipe : recipes) {
        QString stamp = recipe.value(QStringLiteral("updated")).toMap().value(QStringLiteral("data")).toString();
        texts.append({recipe.value(QStringLiteral("uuid")).toString(), stamp.remove(QRegularExpression(QStringLiteral("[^0-9]"))),
                      recipe.value(QStringLiteral("name")).toString(),
                      recipe.value(QStringLiteral("description")).toString() + QStringLiteral("\n\n") +
                          recipe.value(QStringLiteral("ingredients_text")).toString()});
    }
    return texts;
}

// One to three words of the catalogue's own text, each cut to a prefix of three letters or more.
QStringList queriesFrom(const QList<Text> &texts, int count)
{
    QRandomGenerator random(20261213);
    static const QRegularExpression nonLetters(QStringLiteral("[^\\p{L}]+"));
    QStringList queries;
    while (queries.size() < count) {
        const Text &text = texts.at(random.bounded(int(texts.size())));
        const QStringList words = QString(text.name + QLatin1Char(' ') + text.body).split(nonLetters, Qt::SkipEmptyParts);
        QStringList picked;
        const int wanted = 1 + random.bounded(3);
        for (int i = 0; i < wanted; ++i) {
            const QString word = words.at(random.bounded(int(words.size())));
            if (word.size() < 3)
                continue;
            picked.append(word.left(3 + random.bounded(int(word.size()) - 2)).toLower());
        }
        if (!picked.isEmpty())
            queries.append(picked.join(QLatin1Char(' ')));
    }
    return queries;
}

double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    return values.at(std::min(values.size() - 1, size_t(fraction * double(values.size()))));
}

sqlite3 *buildFts(const QString &path, const QList<Text> &texts)
{
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                     "CREATE VIRTUAL TABLE r USING fts5(t, v, s UNINDEXED, uuid UNINDEXED, tokenize='porter unicode61');"
                     "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO r (t, v, s, uuid) VALUES (?, ?, ?, ?)", -1, &insert, nullptr);
    for (const Text &text : texts) {
        const QByteArray fields[] = {text.name.toUtf8(), text.body.toUtf8(), text.stamp.toUtf8(), text.uuid.toUtf8()};
        for (int i = 0; i < 4; ++i)
            sqlite3_bind_text(insert, i + 1, fields[i].constData(), int(fields[i].size()), SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return db;
}

// Every word as a prefix; a word matches the name or the text, the words all together.
QStringList ftsSearch(sqlite3 *db, const QString &query)
{
    QStringList terms;
    for (const QString &word : query.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        terms.append(QLatin1Char('"') + word + QStringLiteral("\"*"));
    const QByteArray match = terms.join(QStringLiteral(" AND ")).toUtf8();
    sqlite3_stmt *select = nullptr;
    sqlite3_prepare_v2(db, "SELECT uuid FROM r WHERE r MATCH ? ORDER BY s, rowid", -1, &select, nullptr);
    sqlite3_bind_text(select, 1, match.constData(), int(match.size()), SQLITE_TRANSIENT);
    QStringList uuids;
    while (sqlite3_step(select) == SQLITE_ROW)
        uuids.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(select, 0))));
    sqlite3_finalize(select);
    return uuids;
}

double milliseconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int recipeCount = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int queryCount = argc > 2 ? std::atoi(argv[2]) : 200;
    QTemporaryDir home;
    qputenv("SAVORLANE_HOME", QFile::encodeName(home.path()));
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");

    const auto recipes = SampleCatalogue::recipes(recipeCount);
    const auto texts = textsOf(recipes);
    const QStringList queries = queriesFrom(texts, queryCount);

    KTDataManager::initialize();
    QElapsedTimer timer;
    timer.start();
    for (const auto &recipe : recipes)
        KTRecipe::importFromDictionary(recipe, KTDataManager::context());
    KTDataManager::save();
    const double saved = milliseconds(timer);
    KTDataManager::searchService()->waitForUpdates();
    const double indexedOnSave = milliseconds(timer) - saved;
    KTDispatch::runMainQueueUntilIdle(std::chrono::minutes(5));

    // A second index filled from the store, as after a lost index folder.
    timer.restart();
    {
        KTSearchService rebuilt(home.filePath(QStringLiteral("rebuilt.idx")), KTSearchAnalyzer::deviceLanguage(),
                                [](KTSearchUpdate &update) {
            const auto context = KTCoreDataStack::newPrivateContext();
            context->performAndWait([&] {
                for (const auto &object : context->executeFetch(KTFetchRequest{KTRecipe::entityName(), std::nullopt, {}, 0}))
                    update.addToIndex(*std::static_pointer_cast<KTRecipe>(object));
            });
        });
        rebuilt.waitForUpdates();
    }
    const double rebuiltFromStore = milliseconds(timer);

    timer.restart();
    sqlite3 *fts = buildFts(home.filePath(QStringLiteral("fts.sqlite")), texts);
    const double ftsBuilt = milliseconds(timer);

    std::vector<double> keyword, service, sqlite;
    qint64 keywordHits = 0, ftsHits = 0;
    for (const QString &query : queries) {
        QElapsedTimer each;
        std::atomic<qint64> answered{-1};
        each.start();
        KTDataManager::recipeKeywordSearch(query, [&](const QList<std::shared_ptr<KTRecipe>> &found) {
            keywordHits += found.size();
            answered = each.nsecsElapsed();
        });
        KTDispatch::runMainQueueUntilIdle(std::chrono::minutes(1));
        keyword.push_back(double(answered) / 1e6);

        const auto predicate = KTKeywordPredicate::fromKeywords(query);
        each.restart();
        KTDataManager::searchService()->search(predicate.format, predicate.arguments, QStringLiteral("s"));
        service.push_back(milliseconds(each));

        each.restart();
        ftsHits += ftsSearch(fts, query).size();
        sqlite.push_back(milliseconds(each));
    }
    sqlite3_close(fts);

    std::printf("%d recipes, %d queries (%.1f recipes found per query by the index, %.1f by FTS5)\n", recipeCount,
                int(queries.size()), double(keywordHits) / queries.size(), double(ftsHits) / queries.size());
    std::printf("index build: store save %.0f ms, then the index %.0f ms; rebuilt from the store %.0f ms; FTS5 %.0f ms\n",
                saved, indexedOnSave, rebuiltFromStore, ftsBuilt);
    std::printf("%-22s %9s %9s\n", "latency (ms)", "p50", "p99");
    std::printf("%-22s %9.2f %9.2f\n", "recipeKeywordSearch", percentile(keyword, 0.5), percentile(keyword, 0.99));
    std::printf("%-22s %9.2f %9.2f\n", "search service", percentile(service, 0.5), percentile(service, 0.99));
    std::printf("%-22s %9.2f %9.2f\n", "FTS5", percentile(sqlite, 0.5), percentile(sqlite, 0.99));
    KTDataManager::cleanup();
    return 0;
}
