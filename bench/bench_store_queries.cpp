// The recipe lists of the object store against the same SELECTs straight through SQLite into
// plain structs (the floor), over a store of 10,000 recipes: KTRecipe::all() and
// KTRecipe::currentWeek(), alternately with the floor, each cold (a new default context, so a
// new connection and no registered records; the floor opens a new connection too) and warm
// (the same context again, its records already registered; the floor keeps its connection).
// Prints the medians and their ratios.
//   bench_store_queries [warm calls] [cold calls]   (default 40 and 15)
#include "core/KTDataManager.h"
#include "model/KTRecipe.h"
#include "store/KTCoreDataStack.h"
#include "store/KTPersistentStore.h"
#include "sample_catalogue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>
#include <vector>

namespace {
constexpr int kRecipes = 10000, kWeek = 30;

// Every column the store reads for a recipe.
struct RecipeRow {
    qint64 id = 0;
    QString entity, uuid;
    std::optional<qint64> created, updated;
    QString name, desc, hrid;
    int status = 0;
    bool isPromo = false, inStock = false;
    QString ingredientsText;
    int prepTime = 0, totalTime = 0, servingSize = 0;
    QString url, hypeFile, imageFile, loopFile;
    std::optional<qint64> downloaded;
};

QString text(sqlite3_stmt *row, int column)
{
    const auto *chars = reinterpret_cast<const char *>(sqlite3_column_text(row, column));
    return chars ? QString::fromUtf8(chars, sqlite3_column_bytes(row, column)) : QString();
}

std::optional<qint64> date(sqlite3_stmt *row, int column)
{
    return sqlite3_column_type(row, column) == SQLITE_NULL ? std::nullopt : std::optional<qint64>(sqlite3_column_int64(row, column));
}

// Prepared on every call, as the store prepares every fetch.
std::vector<RecipeRow> selectRecipes(sqlite3 *db, const QString &condition, const QStringList &uuids = {})
{
    const QString sql = QStringLiteral("SELECT id, entity, uuid, created, updated, name, \"desc\", hrid, status, isPromo, inStock, "
                                       "ingredientsText, prepTime, totalTime, servingSize, url, hypeFile, imageFile, loopFile, "
                                       "downloaded FROM \"Product\" WHERE entity = 'Recipe' AND ")
        + condition;
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr);
    for (int i = 0; i < uuids.size(); ++i) {
        const QByteArray uuid = uuids.at(i).toUtf8();
        sqlite3_bind_text(statement, i + 1, uuid.constData(), int(uuid.size()), SQLITE_TRANSIENT);
    }
    std::vector<RecipeRow> rows;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        RecipeRow &r = rows.emplace_back();
        r.id = sqlite3_column_int64(statement, 0);
        r.entity = text(statement, 1);
        r.uuid = text(statement, 2);
        r.created = date(statement, 3);
        r.updated = date(statement, 4);
        r.name = text(statement, 5);
        r.desc = text(statement, 6);
        r.hrid = text(statement, 7);
        r.status = sqlite3_column_int(statement, 8);
        r.isPromo = sqlite3_column_int(statement, 9) != 0;
        r.inStock = sqlite3_column_int(statement, 10) != 0;
        r.ingredientsText = text(statement, 11);
        r.prepTime = sqlite3_column_int(statement, 12);
        r.totalTime = sqlite3_column_int(statement, 13);
        r.servingSize = sqlite3_column_int(statement, 14);
        r.url = text(statement, 15);
        r.hypeFile = text(statement, 16);
        r.imageFile = text(statement, 17);
        r.loopFile = text(statement, 18);
        r.downloaded = date(statement, 19);
    }
    sqlite3_finalize(statement);
    return rows;
}

std::vector<RecipeRow> floorAll(sqlite3 *db)
{
    return selectRecipes(db, QStringLiteral("isPromo = 0 AND (status IS NULL OR status != 0) ORDER BY name"));
}

// The week's list is read the way KTRecipe::currentWeek() reads it.
std::vector<RecipeRow> floorWeek(sqlite3 *db)
{
    const QStringList uuids = KTDataManager::currentWeek().value_or(QStringList());
    QStringList marks(uuids.size(), QStringLiteral("?"));
    return selectRecipes(db, QStringLiteral("uuid IN (%1) ORDER BY hrid").arg(marks.join(QLatin1Char(','))), uuids);
}

// The same recipes in the same order (names may tie, so by name for all(), by uuid for the week).
bool sameList(const QList<std::shared_ptr<KTRecipe>> &records, const std::vector<RecipeRow> &rows, bool byName)
{
    return std::equal(records.begin(), records.end(), rows.begin(), rows.end(), [&](const auto &record, const RecipeRow &row) {
        return byName ? record->name() == row.name : record->uuid() == row.uuid;
    });
}

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Wall and CPU time of each call. Every call runs on the main thread, so its thread's CPU time
// is the work itself, which a machine busy with other jobs disturbs far less than wall time.
struct Side {
    std::vector<double> wallMs, cpuMs;
};

template <class Call>
auto timed(Side &side, Call call)
{
    const double cpu = threadCpuMs();
    QElapsedTimer clock;
    clock.start();
    auto result = call();
    side.wallMs.push_back(clock.nsecsElapsed() / 1e6);
    side.cpuMs.push_back(threadCpuMs() - cpu);
    return result;
}

// A store file of kRecipes recipes written by the plain importer, whose rows are the ones the
// store writes (bench_store_import checks that), because it fills the file in a second.
bool fillStore(const QList<QVariantMap> &recipes, QString *error)
{
    const QString path = KTDataManager::storePath();
    if (!KTPersistentStore::open(path, error))
        return false;
    sqlite3 *db = SampleCatalogue::open(path);
    const bool filled = db && SampleCatalogue::seedPools(db, error) && SampleCatalogue::rawImport(db, recipes, error);
    sqlite3_close(db);
    return filled;
}
}

int main(int argc, char **argv)
{
    // Keep the benchmark away from the desktop's credential store.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    QTemporaryDir home;
    qputenv("SAVORLANE_HOME", QFile::encodeName(home.path()));
    QCoreApplication app(argc, argv);
    const int warmCalls = argc > 1 ? std::max(1, atoi(argv[1])) : 40;
    const int coldCalls = argc > 2 ? std::max(1, atoi(argv[2])) : 15;

    const auto recipes = SampleCatalogue::recipes(kRecipes);
    QString error;
    if (!fillStore(recipes, &error)) {
        std::fprintf(stderr, "bench_store_queries: cannot fill the store: %s\n", qPrintable(error));
        return 1;
    }
    KTDataManager::initialize();
    QStringList week;
    for (int i = 0; i < kWeek; ++i)
        week.append(recipes.at(i * (kRecipes / kWeek)).value(QStringLiteral("uuid")).toString());
    KTDataManager::currentWeek(week);
    const QString path = KTDataManager::storePath();

    Side allCold, allColdFloor, weekCold, weekColdFloor, allWarm, allWarmFloor, weekWarm, weekWarmFloor;
    bool same = true;
    qsizetype listed = 0, weekly = 0;
    for (int i = 0; i < coldCalls; ++i) {
        for (bool all : {true, false}) {
            KTCoreDataStack::cleanUp();
            KTCoreDataStack::setup(path);
            sqlite3 *db = nullptr;
            const auto rows = timed(all ? allColdFloor : weekColdFloor, [&] {
                db = SampleCatalogue::open(path);
                return all ? floorAll(db) : floorWeek(db);
            });
            sqlite3_close(db);
            const auto records = timed(all ? allCold : weekCold, [&] { return all ? KTRecipe::all() : KTRecipe::currentWeek(); });
            same = same && sameList(records, rows, all);
            (all ? listed : weekly) = records.size();
        }
    }
    sqlite3 *db = SampleCatalogue::open(path);
    KTRecipe::all();
    KTRecipe::currentWeek();
    for (int i = 0; i < warmCalls; ++i) {
        const auto rows = timed(allWarmFloor, [&] { return floorAll(db); });
        same = same && sameList(timed(allWarm, [] { return KTRecipe::all(); }), rows, true);
        const auto weekRows = timed(weekWarmFloor, [&] { return floorWeek(db); });
        same = same && sameList(timed(weekWarm, [] { return KTRecipe::currentWeek(); }), weekRows, false);
    }
    sqlite3_close(db);
    KTDataManager::cleanup();
    if (!same || weekly != kWeek) {
        std::fprintf(stderr, "bench_store_queries: the store and the floor listed different recipes\n");
        return 1;
    }

    std::printf("store of %d recipes: all() lists %lld, currentWeek() %lld; medians of %d cold and %d warm calls\n", kRecipes,
                qlonglong(listed), qlonglong(weekly), coldCalls, warmCalls);
    std::printf("%-20s %10s %10s %6s   %10s %10s %6s\n", "wall | CPU", "floor", "store", "ratio", "floor", "store", "ratio");
    const auto line = [](const char *label, const Side &floor, const Side &store) {
        const double wall[] = {median(floor.wallMs), median(store.wallMs)}, cpu[] = {median(floor.cpuMs), median(store.cpuMs)};
        std::printf("%-20s %7.2f ms %7.2f ms %6.2f | %7.2f ms %7.2f ms %6.2f\n", label, wall[0], wall[1], wall[1] / wall[0], cpu[0],
                    cpu[1], cpu[1] / cpu[0]);
    };
    line("all() cold", allColdFloor, allCold);
    line("all() warm", allWarmFloor, allWarm);
    line("currentWeek() cold", weekColdFloor, weekCold);
    line("currentWeek() warm", weekWarmFloor, weekWarm);
    std::printf("goal: ratio <= 2.0 on the warm calls (a list shown again); cold calls are shown beside them\n");
    return 0;
}
