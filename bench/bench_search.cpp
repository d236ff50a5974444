// Recipe search against SQLite FTS5, side by side in one run over the same 10,000 sample
// recipes and the same 200 queries of one to three words, each word cut to a prefix. FTS5 runs
// twice over: as it comes ("porter unicode61", every word a prefix) and with our analysis (our
// stop words and Snowball stemmer behind its unicode61 tokenizer, each word a prefix or a
// stemmed word, as our predicate asks), which shows what the stemmers and stop words account
// for. For every query each side runs once cold (the query's first run in this process) and
// once warm (right after), the side that goes first turning with each query. Prints the index
// build times, the hits of each side and the queries whose results differ from our index's,
// with examples, and the p50 and p99 latency, cold and warm, of KTDataManager::recipeKeywordSearch
// (text in, recipes of the shared context out), of the search service alone (identifiers in
// order) and of both FTS5 tables (uuids in the same order).
//   bench_search [recipes] [queries]   (default 10000 and 200)
#include "percentile.h"
#include "core/KTDataManager.h"
#include "search/KTKeywordPredicate.h"
#include "search/KTSearchLanguage.h"
#include "search/KTSearchService.h"
#include "model/KTRecipe.h"
#include "store/KTCoreDataStack.h"
#include "store/KTManagedObjectContext.h"
#include "platform/KTDispatch.h"
#include "sample_catalogue.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <CLucene/snowball/libstemmer.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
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

// Our analysis for FTS5: its unicode61 tokenizer (diacritics kept, as ours keeps them), then
// our stop words dropped and our Snowball stemmer, except on a query's prefix terms, which our
// index also takes as they are typed.
class Analysis
{
public:
    Analysis(const QString &language)
        : stemmer(sb_stemmer_new(language.toUtf8().constData(), "UTF_8"))
    {
        for (const QString &word : KTSearchLanguage::stopWords(language))
            stopWords.insert(word.toUtf8());
    }
    ~Analysis() { sb_stemmer_delete(stemmer); }
    Analysis(const Analysis &) = delete;
    Analysis &operator=(const Analysis &) = delete;

    bool isStopWord(QByteArrayView word) const { return stopWords.contains(word.toByteArray()); }
    bool ready() const { return stemmer && !stopWords.isEmpty(); }
    QByteArray stem(QByteArrayView word)
    {
        const sb_symbol *stemmed = sb_stemmer_stem(stemmer, reinterpret_cast<const sb_symbol *>(word.data()), int(word.size()));
        return QByteArray(reinterpret_cast<const char *>(stemmed), sb_stemmer_length(stemmer));
    }

    static int registerWith(sqlite3 *db, Analysis *analysis)
    {
        fts5_api *api = nullptr;
        sqlite3_stmt *select = nullptr;
        sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &select, nullptr);
        sqlite3_bind_pointer(select, 1, &api, "fts5_api_ptr", nullptr);
        sqlite3_step(select);
        sqlite3_finalize(select);
        if (!api)
            return SQLITE_ERROR;
        analysis->api = api;
        fts5_tokenizer methods{&Analysis::create, &Analysis::destroy, &Analysis::tokenize};
        return api->xCreateTokenizer(api, "savorlane", analysis, &methods, nullptr);
    }

private:
    struct Instance {
        Analysis *analysis;
        fts5_tokenizer parent;
        Fts5Tokenizer *parentInstance;
    };
    struct Call {
        Instance *instance;
        int flags;
        void *context;
        int (*token)(void *, int, const char *, int, int, int);
    };

    static int create(void *context, const char **, int, Fts5Tokenizer **out)
    {
        auto *analysis = static_cast<Analysis *>(context);
        auto instance = std::make_unique<Instance>(Instance{analysis, {}, nullptr});
        void *parentContext = nullptr;
        int rc = analysis->api->xFindTokenizer(analysis->api, "unicode61", &parentContext, &instance->parent);
        const char *arguments[] = {"remove_diacritics", "0"};
        if (rc == SQLITE_OK)
            rc = instance->parent.xCreate(parentContext, arguments, 2, &instance->parentInstance);
        if (rc == SQLITE_OK)
            *out = reinterpret_cast<Fts5Tokenizer *>(instance.release());
        return rc;
    }
    static void destroy(Fts5Tokenizer *tokenizer)
    {
        auto *instance = reinterpret_cast<Instance *>(tokenizer);
        instance->parent.xDelete(instance->parentInstance);
        delete instance;
    }
    static int tokenize(Fts5Tokenizer *tokenizer, void *context, int flags, const char *text, int size,
                        int (*token)(void *, int, const char *, int, int, int))
    {
        auto *instance = reinterpret_cast<Instance *>(tokenizer);
        Call call{instance, flags, context, token};
        return instance->parent.xTokenize(instance->parentInstance, &call, flags, text, size, &Analysis::onToken);
    }
    static int onToken(void *context, int tokenFlags, const char *text, int size, int start, int end)
    {
        auto *call = static_cast<Call *>(context);
        if (call->flags & FTS5_TOKENIZE_PREFIX)
            return call->token(call->context, tokenFlags, text, size, start, end);
        Analysis &analysis = *call->instance->analysis;
        if (analysis.isStopWord(QByteArrayView(text, size)))
            return SQLITE_OK;
        const QByteArray stemmed = analysis.stem(QByteArrayView(text, size));
        return call->token(call->context, tokenFlags, stemmed.constData(), int(stemmed.size()), start, end);
    }

    sb_stemmer *stemmer;
    QSet<QByteArray> stopWords;
    fts5_api *api = nullptr;
};

sqlite3 *buildFts(const QString &path, const QList<Text> &texts, const char *tokenizer, Analysis *analysis)
{
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    if (analysis && Analysis::registerWith(db, analysis) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    const QByteArray create = QByteArrayLiteral("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                                                "CREATE VIRTUAL TABLE r USING fts5(t, v, s UNINDEXED, uuid UNINDEXED, tokenize='")
        + tokenizer + QByteArrayLiteral("'); BEGIN");
    sqlite3_exec(db, create.constData(), nullptr, nullptr, nullptr);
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
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

// The words all together, each matching the name or the text: FTS5's own way takes every word
// as a prefix; ours as a prefix or, unless it is a stop word, as a stemmed word.
QByteArray ftsMatch(const QString &query, const Analysis *ours)
{
    QStringList terms;
    for (const QString &word : query.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString prefix = QLatin1Char('"') + word + QStringLiteral("\"*");
        if (!ours || ours->isStopWord(word.toUtf8()))
            terms.append(prefix);
        else
            terms.append(QLatin1Char('(') + prefix + QStringLiteral(" OR \"") + word + QStringLiteral("\")"));
    }
    return terms.join(QStringLiteral(" AND ")).toUtf8();
}

QStringList ftsSearch(sqlite3 *db, const QByteArray &match)
{
    sqlite3_stmt *select = nullptr;
    sqlite3_prepare_v2(db, "SELECT uuid FROM r WHERE r MATCH ? ORDER BY s, rowid", -1, &select, nullptr);
    sqlite3_bind_text(select, 1, match.constData(), int(match.size()), SQLITE_TRANSIENT);
    QStringList uuids;
    while (sqlite3_step(select) == SQLITE_ROW)
        uuids.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(select, 0))));
    sqlite3_finalize(select);
    return uuids;
}

// The text's words that begin as the query word does (its first three letters, or two when no
// word has three of them: a stemmer may have cut the word shorter), with our stems.
QString wordsLike(const Text &text, const QString &word, Analysis &analysis)
{
    static const QRegularExpression nonLetters(QStringLiteral("[^\\p{L}]+"));
    const QStringList words = QString(text.name + QLatin1Char(' ') + text.body).toLower().split(nonLetters, Qt::SkipEmptyParts);
    for (const qsizetype length : {3, 2}) {
        QStringList found;
        for (const QString &each : words) {
            if (!each.startsWith(word.left(length)))
                continue;
            const QByteArray utf8 = each.toUtf8();
            const QString shown = analysis.isStopWord(utf8)
                ? QString(each + QStringLiteral(" (stop word)"))
                : QString(each + QStringLiteral(" (stem ") + QString::fromUtf8(analysis.stem(utf8)) + QLatin1Char(')'));
            if (!found.contains(shown))
                found.append(shown);
        }
        if (!found.isEmpty())
            return found.join(QStringLiteral(", "));
    }
    return QStringLiteral("none");
}

struct Side {
    const char *name;
    std::function<QStringList(const QString &)> run;
    std::vector<double> cold, warm;
    QList<QStringList> found;
    qint64 hits = 0;
};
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
    QHash<QString, const Text *> textByUuid;
    for (const Text &text : texts)
        textByUuid.insert(text.uuid, &text);

    KTDataManager::initialize();
    QElapsedTimer timer;
    timer.start();
    for (const auto &recipe : recipes)
        KTRecipe::importFromDictionary(recipe, KTDataManager::context());
    KTDataManager::save();
    const double saved = double(timer.nsecsElapsed()) / 1e6;
    KTDataManager::searchService()->waitForUpdates();
    const double indexedOnSave = double(timer.nsecsElapsed()) / 1e6 - saved;
    KTDispatch::runMainQueueUntilIdle(std::chrono::minutes(5));

    // A second index filled from the store, as after a lost index folder.
    timer.restart();
    {
        KTSearchService rebuilt(home.filePath(QStringLiteral("rebuilt.idx")), KTSearchLanguage::deviceLanguage(),
                                [](KTSearchUpdate &update) {
            const auto context = KTCoreDataStack::newPrivateContext();
            context->performAndWait([&] {
                for (const auto &object : context->executeFetch(KTFetchRequest{KTRecipe::entityName(), std::nullopt, {}, 0}))
                    update.addToIndex(*std::static_pointer_cast<KTRecipe>(object));
            });
        });
        rebuilt.waitForUpdates();
    }
    const double rebuiltFromStore = double(timer.nsecsElapsed()) / 1e6;

    Analysis analysis(KTSearchLanguage::deviceLanguage());
    if (!analysis.ready()) {
        std::fprintf(stderr, "bench_search: no stemmer or stop words for %s\n", qPrintable(KTSearchLanguage::deviceLanguage()));
        return 1;
    }
    timer.restart();
    sqlite3 *fts = buildFts(home.filePath(QStringLiteral("fts.sqlite")), texts, "porter unicode61", nullptr);
    const double ftsBuilt = double(timer.nsecsElapsed()) / 1e6;
    timer.restart();
    sqlite3 *ftsOurs = buildFts(home.filePath(QStringLiteral("fts-ours.sqlite")), texts, "savorlane", &analysis);
    const double ftsOursBuilt = double(timer.nsecsElapsed()) / 1e6;
    if (!fts || !ftsOurs) {
        std::fprintf(stderr, "bench_search: an FTS5 table could not be built\n");
        return 1;
    }

    // The keyword search answers on a background queue; the main queue runs as the app's event
    // loop does, woken by each block, until the answer is in.
    const auto keywordSearch = [](const QString &query) {
        QEventLoop loop;
        QElapsedTimer each;
        std::atomic<qint64> answered{-1};
        QList<std::shared_ptr<KTRecipe>> recipes;
        each.start();
        KTDataManager::recipeKeywordSearch(query, [&](const QList<std::shared_ptr<KTRecipe>> &found) {
            answered = each.nsecsElapsed();
            recipes = found;
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        loop.exec();
        KTDispatch::runMainQueueUntilIdle(std::chrono::minutes(1));
        // The records are the shared context's: read on the main queue.
        QStringList uuids;
        for (const auto &recipe : std::as_const(recipes))
            uuids.append(recipe->uuid().value_or(QString()));
        return std::pair{double(answered) / 1e6, uuids};
    };
    const auto timed = [](const std::function<QStringList()> &run) {
        QElapsedTimer each;
        each.start();
        QStringList found = run();
        return std::pair{double(each.nsecsElapsed()) / 1e6, found};
    };
    std::vector<Side> sides;
    sides.push_back({"recipeKeywordSearch", {}, {}, {}, {}, 0});
    sides.push_back({"search service", [](const QString &query) {
        const auto predicate = KTKeywordPredicate::fromKeywords(query);
        return KTDataManager::searchService()->search(predicate.format, predicate.arguments, QStringLiteral("s"));
    }, {}, {}, {}, 0});
    sides.push_back({"FTS5 porter", [fts](const QString &query) { return ftsSearch(fts, ftsMatch(query, nullptr)); }, {}, {}, {}, 0});
    sides.push_back({"FTS5 our analysis", [ftsOurs, &analysis](const QString &query) {
        return ftsSearch(ftsOurs, ftsMatch(query, &analysis));
    }, {}, {}, {}, 0});

    int keywordNotService = 0;
    for (qsizetype q = 0; q < queries.size(); ++q) {
        const QString &query = queries.at(q);
        for (const bool warm : {false, true}) {
            for (size_t turn = 0; turn < sides.size(); ++turn) {
                Side &side = sides.at((size_t(q) + turn) % sides.size());
                const auto [ms, found] = side.run ? timed([&] { return side.run(query); }) : keywordSearch(query);
                (warm ? side.warm : side.cold).push_back(ms);
                if (!warm) {
                    side.found.append(found);
                    side.hits += found.size();
                }
            }
        }
        keywordNotService += sides[0].found.last() != sides[1].found.last() ? 1 : 0;
    }

    std::printf("%d recipes, %d queries; cold: a query's first run in this process, warm: its second, right after\n",
                recipeCount, int(queries.size()));
    std::printf("index build: store save %.0f ms, then the index %.0f ms; rebuilt from the store %.0f ms; "
                "FTS5 porter %.0f ms; FTS5 with our analysis %.0f ms\n",
                saved, indexedOnSave, rebuiltFromStore, ftsBuilt, ftsOursBuilt);
    std::printf("hits over all queries (mean per query): ");
    for (const Side &side : sides)
        std::printf("%s%s %lld (%.1f)", &side == &sides.front() ? "" : ", ", side.name, side.hits, double(side.hits) / queries.size());
    std::printf("\nqueries where recipeKeywordSearch's recipes differ from the service's identifiers: %d\n", keywordNotService);

    // Each FTS5 table's results against our index's. A query that differs either has a word that
    // begins a stop word (FTS5 indexes "with", ours drops it) or differs by stemming; the first
    // few of each are shown with the word that tells them apart.
    QHash<QString, QString> stampByUuid;
    for (const Text &text : texts)
        stampByUuid.insert(text.uuid, text.stamp);
    const QStringList stopWords = KTSearchLanguage::stopWords(KTSearchLanguage::deviceLanguage());
    const auto beginsStopWord = [&stopWords](const QString &query) {
        for (const QString &word : query.split(QLatin1Char(' '))) {
            for (const QString &stop : stopWords) {
                if (stop.startsWith(word))
                    return word;
            }
        }
        return QString();
    };
    for (const size_t other : {size_t(2), size_t(3)}) {
        int byStopWords = 0, byStemming = 0, reordered = 0, reorderedBeyondTies = 0;
        qint64 onlyTheirs = 0, onlyOurs = 0;
        QStringList stopExamples, stemExamples;
        for (qsizetype q = 0; q < queries.size(); ++q) {
            const QStringList &ours = sides[1].found.at(q), &theirs = sides[other].found.at(q);
            const QSet<QString> ourSet(ours.begin(), ours.end()), theirSet(theirs.begin(), theirs.end());
            if (ourSet == theirSet) {
                if (ours != theirs) {
                    ++reordered;
                    // Both sort by the timestamp; only recipes of the same second may change places.
                    for (qsizetype i = 0; i < ours.size(); ++i) {
                        if (stampByUuid.value(ours.at(i)) != stampByUuid.value(theirs.at(i))) {
                            ++reorderedBeyondTies;
                            break;
                        }
                    }
                }
                continue;
            }
            const QSet<QString> extra = theirSet - ourSet, missing = ourSet - theirSet;
            onlyTheirs += extra.size();
            onlyOurs += missing.size();
            const QString stopPrefix = beginsStopWord(queries.at(q));
            (stopPrefix.isEmpty() ? byStemming : byStopWords) += 1;
            QStringList &examples = stopPrefix.isEmpty() ? stemExamples : stopExamples;
            if (examples.size() >= 3)
                continue;
            // The word that tells the two apart: the one whose own results differ for the recipe.
            const QString recipe = !extra.isEmpty() ? *extra.begin() : *missing.begin();
            for (const QString &word : queries.at(q).split(QLatin1Char(' '))) {
                const auto predicate = KTKeywordPredicate::fromKeywords(word);
                const bool inOurs = KTDataManager::searchService()->search(predicate.format, predicate.arguments, QStringLiteral("s"))
                                        .contains(recipe);
                const bool inTheirs = sides[other].run(word).contains(recipe);
                if (inOurs == inTheirs)
                    continue;
                examples.append(QStringLiteral("    \"%1\": %2 recipes, ours %3; \"%4\" alone finds a recipe only in %5, whose "
                                               "words like it are: %6")
                                    .arg(queries.at(q)).arg(theirSet.size()).arg(ourSet.size())
                                    .arg(word, inTheirs ? QStringLiteral("FTS5") : QStringLiteral("ours"),
                                         wordsLike(*textByUuid.value(recipe), word, analysis)));
                break;
            }
        }
        std::printf("%s against our index: %d of %d queries differ (%lld recipes found only by FTS5, %lld only by ours); "
                    "%d more find the same recipes in another order, %d of them beyond recipes of the same second\n",
                    sides[other].name, byStopWords + byStemming, int(queries.size()), onlyTheirs, onlyOurs, reordered,
                    reorderedBeyondTies);
        if (byStopWords + byStemming > 0) {
            std::printf("  %d with a word that begins a stop word, which FTS5 indexes and ours does not, e.g.\n", byStopWords);
            for (const QString &example : std::as_const(stopExamples))
                std::printf("%s\n", qPrintable(example));
            std::printf("  %d by stemming alone, e.g.\n", byStemming);
            for (const QString &example : std::as_const(stemExamples))
                std::printf("%s\n", qPrintable(example));
        }
    }

    sqlite3_close(fts);
    sqlite3_close(ftsOurs);

    std::printf("%-22s %9s %9s %9s %9s\n", "latency (ms)", "cold p50", "cold p99", "warm p50", "warm p99");
    for (const Side &side : sides)
        std::printf("%-22s %9.2f %9.2f %9.2f %9.2f\n", side.name, percentile(side.cold, 0.5), percentile(side.cold, 0.99),
                    percentile(side.warm, 0.5), percentile(side.warm, 0.99));
    for (const size_t other : {size_t(2), size_t(3)}) {
        std::printf("recipeKeywordSearch / %s: cold %.2f p50, %.2f p99; warm %.2f p50, %.2f p99\n", sides[other].name,
                    percentile(sides[0].cold, 0.5) / percentile(sides[other].cold, 0.5),
                    percentile(sides[0].cold, 0.99) / percentile(sides[other].cold, 0.99),
                    percentile(sides[0].warm, 0.5) / percentile(sides[other].warm, 0.5),
                    percentile(sides[0].warm, 0.99) / percentile(sides[other].warm, 0.99));
    }
    KTDataManager::cleanup();
    return 0;
}
