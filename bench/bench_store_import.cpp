// A catalogue import through the object store (one background save of every recipe) against
// the same rows written straight through SQLite (the floor). Each import runs in a child
// process of its own, alternately, so that each has its own peak memory. Prints the medians,
// the throughput ratio and the peak resident sizes, and checks that both files hold the same
// rows.
//   bench_store_import [recipes] [runs]   (default 10000 recipes, 3 runs of each)
#include "core/KTDataManager.h"
#include "model/KTRecipe.h"
#include "store/KTCoreDataStack.h"
#include "store/KTPersistentStore.h"
#include "sample_catalogue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {
// Peak RSS in this snapshot is a high-water mark that never falls, so what runs before a snapshot
// decides what its peak includes.
rusage usage()
{
    rusage now{};
    getrusage(RUSAGE_SELF, &now);
    return now;
}

// CPU time of every thread of the process, which a busy machine disturbs less than wall time.
qint64 cpuNs(const rusage &u)
{
    // Seconds are scaled by 1000000000 and microseconds by 1000, with user and system time added:
    // 1.5 s user and 0.25 s system give 1750000000. The casts to qint64 come before the
    // multiplication, so the product is computed in 64 bits.
    return (qint64(u.ru_utime.tv_sec) + u.ru_stime.tv_sec) * 1000000000 + (qint64(u.ru_utime.tv_usec) + u.ru_stime.tv_usec) * 1000;
}

// Order-sensitive, so swapping owner and target changes the result. The colon keeps pairs apart
// that would otherwise join to the same digits: (1, 23) hashes "1:23" and (12, 3) hashes "12:3".
size_t mix(size_t a, size_t b)
{
    return std::hash<std::string>{}(std::to_string(a) + ':' + std::to_string(b));
}

// Calls row once per result row, with the statement positioned on it. Text pointers taken from the
// statement hold only until the next step, so a callback must copy what it keeps.
template <class Row>
void eachRow(sqlite3 *db, const QString &sql, Row row)
{
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW)
        row(statement);
    sqlite3_finalize(statement);
}

// Rows per table and a digest of their contents without ids, links digested through the rows
// they join: equal for two files holding the same records, whatever order they were written in.
QString contentDigest(const QString &path)
{
    const auto &model = KTManagedObjectModel::catalogue();
    // Only the owning side of a relationship is recorded, which fixes which table the source
    // column refers to and which the target column.
    QMap<QString, std::pair<QString, QString>> links; // link table: owner's table, destination's table
    QSet<QString> tables;
    for (const QString &name : model.entityNames()) {
        tables.insert(model.entity(name)->table);
        for (const auto &relationship : model.entity(name)->relationships) {
            if (relationship.owning)
                links.insert(relationship.linkTable, {model.entity(name)->table, model.entity(relationship.destination)->table});
        }
    }
    sqlite3 *db = SampleCatalogue::open(path);
    QHash<QString, QHash<qint64, size_t>> rowDigests;
    QStringList parts;
    // QSet has no stable iteration order, and the digests are compared as strings across
    // processes, so the tables are sorted first.
    QStringList sorted(tables.begin(), tables.end());
    sorted.sort();
    for (const QString &table : std::as_const(sorted)) {
        // Row hashes are added with unsigned wraparound. Addition ignores the order of rows, yet a
        // duplicated row still changes the sum.
        size_t sum = 0;
        auto &digests = rowDigests[table];
        eachRow(db, QStringLiteral("SELECT * FROM \"%1\"").arg(table), [&](sqlite3_stmt *row) {
            std::string text;
            qint64 id = 0;
            for (int c = 0; c < sqlite3_column_count(row); ++c) {
                // Ids may differ between two files with equal records, so the id stays out of the
                // hashed text and serves only as the key by which link rows find this row's
                // digest.
                if (qstrcmp(sqlite3_column_name(row, c), "id") == 0) {
                    id = sqlite3_column_int64(row, c);
                    continue;
                }
                const auto *value = reinterpret_cast<const char *>(sqlite3_column_text(row, c));
                // The type code keeps a NULL, whose text pointer is null, distinct from an empty
                // string, and the \x1f separator marks where one column ends.
                text += std::to_string(sqlite3_column_type(row, c)) + (value ? value : "") + '\x1f';
            }
            digests.insert(id, std::hash<std::string>{}(text));
            sum += digests.value(id);
        });
        parts.append(QStringLiteral("%1=%2:%3").arg(table).arg(digests.size()).arg(sum, 0, 16));
    }
    // Runs after every entity table has been read, because link rows are hashed through the row
    // digests collected there.
    for (auto link = links.begin(); link != links.end(); ++link) {
        size_t sum = 0, count = 0;
        const auto &owners = rowDigests[link.value().first];
        const auto &targets = rowDigests[link.value().second];
        eachRow(db, QStringLiteral("SELECT source, target, position FROM \"%1\"").arg(link.key()), [&](sqlite3_stmt *row) {
            // The position is mixed in last, so the same links in another order give another
            // digest.
            sum += mix(mix(owners.value(sqlite3_column_int64(row, 0)), targets.value(sqlite3_column_int64(row, 1))),
                       size_t(sqlite3_column_int64(row, 2)));
            ++count;
        });
        parts.append(QStringLiteral("%1=%2:%3").arg(link.key()).arg(count).arg(sum, 0, 16));
    }
    sqlite3_close(db);
    return parts.join(QLatin1Char(','));
}

// A file with the store's schema (made by opening a store on it) and most of the pools.
bool prepareFile(const QString &path, QString *error)
{
    if (!KTPersistentStore::open(path, error))
        return false;
    sqlite3 *db = SampleCatalogue::open(path);
    const bool seeded = db && SampleCatalogue::seedPools(db, error);
    // Also reached when the open gave null, which sqlite3_close accepts as a no-op.
    sqlite3_close(db);
    return seeded;
}

// Nanoseconds from the call of saveWithBlock to its completion on the main queue.
std::optional<qint64> importThroughStore(const QList<QVariantMap> &recipes, QString *error)
{
    // The completion arrives through this thread's event loop, so the function blocks in exec()
    // until it calls quit(). That wait also keeps the locals and the recipes, all captured by
    // reference, alive while the save uses them.
    QEventLoop loop;
    bool saved = false;
    qint64 elapsed = 0;
    QElapsedTimer clock;
    clock.start();
    KTCoreDataStack::saveWithBlock(
        [&recipes](KTManagedObjectContext &context) {
            for (const QVariantMap &recipe : recipes)
                KTRecipe::importFromDictionary(recipe, context);
        },
        [&](bool ok, const QString &reason) {
            // The clock is read first, so leaving the loop is not part of the time.
            elapsed = clock.nsecsElapsed();
            saved = ok;
            *error = reason;
            loop.quit();
        });
    loop.exec();
    return saved ? std::optional<qint64>(elapsed) : std::nullopt;
}

// Opening and closing the database fall outside the timed span; only rawImport is measured.
std::optional<qint64> importRaw(const QString &path, const QList<QVariantMap> &recipes, QString *error)
{
    sqlite3 *db = SampleCatalogue::open(path);
    QElapsedTimer clock;
    clock.start();
    const bool imported = db && SampleCatalogue::rawImport(db, recipes, error);
    const qint64 elapsed = clock.nsecsElapsed();
    sqlite3_close(db);
    return imported ? std::optional<qint64>(elapsed) : std::nullopt;
}

// Runs one import and prints one line of results for runChild. The environment variable is set
// before any KTDataManager call, so that code reading it gets the temporary directory.
int child(const QString &side, int count)
{
    QTemporaryDir home;
    qputenv("SAVORLANE_HOME", QFile::encodeName(home.path()));
    const bool store = side == QLatin1String("store");
    const QString path = store ? KTDataManager::storePath() : home.filePath(QStringLiteral("floor.db"));
    const auto recipes = SampleCatalogue::recipes(count);
    QString error;
    if (!prepareFile(path, &error)) {
        std::fprintf(stderr, "cannot prepare %s: %s\n", qPrintable(path), qPrintable(error));
        return 1;
    }
    if (store)
        KTDataManager::initialize();
    // Taken once the recipes are built and the file is prepared, so their memory counts towards
    // the baseline and their CPU time is left out of the difference.
    const rusage before = usage();
    const auto elapsed = store ? importThroughStore(recipes, &error) : importRaw(path, recipes, &error);
    const rusage after = usage();
    if (!elapsed) {
        std::fprintf(stderr, "the %s import failed: %s\n", qPrintable(side), qPrintable(error));
        return 1;
    }
    if (store)
        KTDataManager::cleanup();
    // Five labels and five values separated by spaces, which runChild picks out by index; a change
    // here must be matched there. The digest is computed after the second snapshot, so its own
    // memory does not raise the reported peak.
    std::printf("ns %lld cpu-ns %lld baseline-kb %ld peak-kb %ld digest %s\n", *elapsed, cpuNs(after) - cpuNs(before),
                before.ru_maxrss, after.ru_maxrss, qPrintable(contentDigest(path)));
    return 0;
}

// The negative default for seconds marks a failed run, which main looks for.
struct Run {
    double seconds = -1, cpuSeconds = 0;
    double baselineMb = 0, peakMb = 0;
    QString digest;
};

// Starts this same executable in child mode and waits without a time limit. The child's error
// output is forwarded, so it never mixes with the line parsed here.
Run runChild(const QString &side, int count)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), side, QString::number(count)});
    process.waitForFinished(-1);
    const QStringList fields = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    Run run;
    // A child that could not start leaves no output, so the field count catches it too.
    if (process.exitCode() != 0 || fields.size() != 10)
        return run;
    run.seconds = fields.at(1).toDouble() / 1e9;
    run.cpuSeconds = fields.at(3).toDouble() / 1e9;
    run.baselineMb = fields.at(5).toDouble() / 1024;
    run.peakMb = fields.at(7).toDouble() / 1024;
    // The last field carries the line's newline, which would otherwise end up in the digest.
    run.digest = fields.at(9).trimmed();
    return run;
}

// Sorts a copy, leaving the runs in order. Index size / 2 is the middle of an odd count and the
// upper middle of an even one: index 1 of 3, index 2 of 4. There must be at least one run, which
// main ensures.
template <class Field>
double median(const std::vector<Run> &runs, Field field)
{
    std::vector<double> values;
    for (const Run &run : runs)
        values.push_back(field(run));
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void report(const char *label, const std::vector<Run> &runs, int count)
{
    const double seconds = median(runs, [](const Run &r) { return r.seconds; });
    std::printf("%-52s median %7.3f s (CPU %7.3f s)  %6.0f recipes/s  peak RSS %6.1f MB (%5.1f MB before the import)\n", label,
                seconds, median(runs, [](const Run &r) { return r.cpuSeconds; }), count / seconds,
                median(runs, [](const Run &r) { return r.peakMb; }), median(runs, [](const Run &r) { return r.baselineMb; }));
}
}

int main(int argc, char **argv)
{
    // Keep the benchmark away from the desktop's credential store.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    // Children take this branch before the normal arguments are parsed, since "--child" would
    // otherwise be read as a recipe count.
    if (arguments.size() == 4 && arguments.at(1) == QLatin1String("--child"))
        return child(arguments.at(2), arguments.at(3).toInt());

    // Text that is not a number converts to 0, which max raises to 1.
    const int count = arguments.size() > 1 ? std::max(1, arguments.at(1).toInt()) : 10000;
    const int runs = arguments.size() > 2 ? std::max(1, arguments.at(2).toInt()) : 3;
    std::vector<Run> floor, store;
    for (int i = 0; i < runs; ++i) {
        floor.push_back(runChild(QStringLiteral("floor"), count));
        store.push_back(runChild(QStringLiteral("store"), count));
        std::printf("run %d: floor %.3f s (CPU %.3f s, peak %.1f MB), store %.3f s (CPU %.3f s, peak %.1f MB)\n", i + 1,
                    floor.back().seconds, floor.back().cpuSeconds, floor.back().peakMb, store.back().seconds,
                    store.back().cpuSeconds, store.back().peakMb);
    }
    // Checked before the digests, because a failed run has an empty one and would be reported as a
    // difference.
    const auto failed = [](const Run &run) { return run.seconds < 0; };
    if (std::any_of(floor.begin(), floor.end(), failed) || std::any_of(store.begin(), store.end(), failed)) {
        std::fprintf(stderr, "bench_store_import: an import failed\n");
        return 1;
    }
    // Every run is held against the first floor run, so repeated runs of one side must agree as
    // well as the two sides.
    const auto differs = [&](const Run &run) { return run.digest != floor.front().digest; };
    if (std::any_of(floor.begin(), floor.end(), differs) || std::any_of(store.begin(), store.end(), differs)) {
        std::fprintf(stderr, "bench_store_import: the files differ\nfloor %s\nstore %s\n", qPrintable(floor.front().digest),
                     qPrintable(store.front().digest));
        return 1;
    }
    // Drops the hashes and keeps the row counts: "a=3:ff,b=5:1c" becomes "a=3, b=5".
    QString rows = floor.front().digest;
    rows.replace(QRegularExpression(QStringLiteral(":[0-9a-f]+")), QString()).replace(QLatin1Char(','), QStringLiteral(", "));
    std::printf("recipes %d, runs %d of each; both files hold the same rows: %s\n", count, runs, qPrintable(rows));
    report("floor (SQLite, prepared, one transaction)", floor, count);
    report("object store (saveWithBlock, importFromDictionary)", store, count);
    // Both sides import the same count, so it cancels out and throughput store/floor equals time
    // floor/store: 2 s against 4 s gives 0.50.
    const double ratio = median(floor, [](const Run &r) { return r.seconds; }) / median(store, [](const Run &r) { return r.seconds; });
    const double cpuRatio = median(floor, [](const Run &r) { return r.cpuSeconds; }) / median(store, [](const Run &r) { return r.cpuSeconds; });
    std::printf("ratio store/floor throughput %.2f (goal >= 0.50); by CPU time %.2f\n", ratio, cpuRatio);
    return 0;
}
