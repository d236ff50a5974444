/*
 * Generates a repeatable catalogue of invented recipes and writes it to a store file with plain
 * SQL. The recipes are nested QVariantMaps in the shape of server data, drawn from one seeded
 * generator, so both the number and the order of the draws decide the content. Seeding the pools
 * first puts part of the tags and pantry products in the file, so that the import meets rows that
 * exist as well as rows it must create. The import runs each recipe through one set of prepared
 * statements, inserting the recipe before its children because every link row needs both ids.
 * Seeding and importing each run in a transaction of their own on a connection that the caller
 * opens and closes.
 */
#include "sample_catalogue.h"

#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <QStringList>
#include <QUuid>

#include <sqlite3.h>

#include <optional>

namespace {
// Recipes draw from the full pools, but only the first 40 tags and 180 pantry products are seeded.
// The other 10 and 20 are created by the first imported recipe that names them.
constexpr int kTagPool = 50, kTagsStored = 40, kPantryPool = 200, kPantryStored = 180;

// Order matters: seedPools() stores indices 0 to 39, so the tags from "Under 45 minutes" on are
// the ones left to the import.
const char *const kTags[kTagPool] = {
    "Italian", "French", "Mexican", "Thai", "Japanese", "Indian", "Greek", "Moroccan", "Korean", "Spanish",
    "Vegetarian", "Vegan", "Gluten-free", "Dairy-free", "Pescatarian", "Low-carb", "High-protein", "Nut-free",
    "Weeknight", "Date night", "Family", "Brunch", "Holiday", "Picnic", "Game day", "Meal prep",
    "Roasting", "Grilling", "Braising", "Baking", "Stir-fry", "Poaching", "Searing", "Steaming", "Slow-cooking",
    "Pickling", "Fermenting", "Smoking", "Under 20 minutes", "Under 30 minutes", "Under 45 minutes", "One pot",
    "Sheet pan", "No oven", "Spring", "Summer", "Autumn", "Winter", "Crowd-pleaser", "Chef's pick"};
// 16 adjectives, 24 mains and 20 sides give 7,680 different names, so a list of 10,000 recipes
// must repeat some. Names are therefore no key; the uuid is.
const char *const kAdjectives[] = {"Crispy", "Smoky", "Zesty", "Creamy", "Charred", "Herbed", "Spiced", "Golden",
                                   "Honey-glazed", "Garlicky", "Fiery", "Rustic", "Seared", "Slow-roasted", "Miso", "Citrus"};
const char *const kMains[] = {"salmon", "chicken thighs", "pork chops", "tofu", "cod", "steak", "lamb kofta", "prawns",
                              "gnocchi", "risotto", "halloumi", "duck breast", "mushrooms", "chickpeas", "sea bass",
                              "meatballs", "cauliflower", "tempeh", "turkey burgers", "aubergine", "scallops",
                              "pappardelle", "short ribs", "black beans"};
const char *const kSides[] = {"lemon couscous", "charred broccolini", "crème fraîche mash", "herb salad", "jasmine rice",
                              "roasted carrots", "salsa verde", "garlic greens", "pickled onions", "sweet potato wedges",
                              "tomato relish", "green beans", "polenta", "miso glaze", "chimichurri", "flatbread",
                              "cucumber raita", "sesame noodles", "romesco", "spring peas"};
// The 20 products times the 10 makers below give exactly kPantryPool names. Shortening either list
// without lowering the pool size would make pantryName() read past an end.
const char *const kProducts[] = {"olive oil", "sea salt", "black pepper", "chilli flakes", "sesame oil", "soy sauce",
                                 "rice vinegar", "maple syrup", "smoked paprika", "ground cumin", "dried oregano",
                                 "vanilla extract", "honey", "tahini", "fish sauce", "harissa", "miso paste",
                                 "balsamic vinegar", "coconut milk", "panko"};
const char *const kMakers[] = {"Harbour", "Old Mill", "Greenfield", "Saltmarsh", "Copperpot", "Hillside", "Riverbend",
                               "Northwind", "Sunvale", "Larchwood"};

// The array length is deduced from the argument, so a longer word list is used in full without a
// change here. It also changes which words the same seed yields.
template <std::size_t N>
QString pick(QRandomGenerator &random, const char *const (&words)[N])
{
    return QString::fromUtf8(words[random.bounded(int(N))]);
}

// Formats 16 generated bytes as a uuid without braces. The value depends only on the state of the
// generator, which lets separate calls with equal seeds agree on a key.
QString uuid(QRandomGenerator &random)
{
    QByteArray bytes(16, Qt::Uninitialized);
    // Four 32-bit words fill the 16 bytes exactly.
    random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), 4);
    return QUuid::fromRfc4122(bytes).toString(QUuid::WithoutBraces);
}

// A moment within the 300 days from 1 January 2026, wrapped in the typed map that
// Statement::date() unpacks. The text carries no zone, so the reader has to know that it is UTC.
QVariantMap serverDate(QRandomGenerator &random)
{
    const QDateTime date = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).addSecs(random.bounded(300 * 86400));
    return {{QStringLiteral("__type__"), QStringLiteral("date")},
            {QStringLiteral("data"), date.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"))}};
}

// The last digit of the index picks the maker and the rest the product: 37 gives kMakers[7] and
// kProducts[3], "Northwind chilli flakes". Valid for 0 to kPantryPool - 1.
QString pantryName(int index)
{
    return QString::fromUtf8(kMakers[index % 10]) + QLatin1Char(' ') + QString::fromUtf8(kProducts[index / 10]);
}

// The same index gives the same uuid in seedPools() and in a recipe, which is how the import finds
// the seeded row instead of inserting a second one.
QVariantMap pantryProduct(int index)
{
    // Its own generator, so the pool is the same whichever recipe names it first.
    QRandomGenerator random(7000 + index);
    return {{QStringLiteral("uuid"), uuid(random)},
            {QStringLiteral("name"), pantryName(index)},
            {QStringLiteral("description"), QStringLiteral("A cupboard staple from %1, chosen to finish this recipe's kit.")
                                                 .arg(QString::fromUtf8(kMakers[index % 10]))}};
}

// The temperature falls between 180 and 230 in tens, the time between 3 and 14 minutes.
QVariantMap step(QRandomGenerator &random, int index, const QString &main, const QString &side)
{
    const QString text = QStringLiteral("Heat the oven to %1°C. Pat the %2 dry, season well and cook for %3 minutes "
                                        "until golden; meanwhile prepare the %4 and keep it warm.")
                             .arg(180 + 10 * random.bounded(6)).arg(main).arg(3 + random.bounded(12)).arg(side);
    return {{QStringLiteral("index"), index}, {QStringLiteral("description"), text}};
}

// Builds one recipe with its children nested inside. All draws share the caller's generator, so
// adding, removing or moving one changes everything drawn after it, later recipes included. The
// braced lists keep this repeatable, since their elements are evaluated from left to right.
QVariantMap recipe(QRandomGenerator &random, int number)
{
    const QString adjective = pick(random, kAdjectives), main = pick(random, kMains), side = pick(random, kSides);
    const QString name = adjective + QLatin1Char(' ') + main + QStringLiteral(" with ") + side;
    // Recipe 1234 named "Crispy pork chops with ..." becomes "w30-crispy-pork-chops-1234": 1234 /
    // 40 is 30, and the number at the end keeps the id unique when the words repeat.
    const QString hrid = QStringLiteral("w%1-%2").arg(number / 40).arg(QString(adjective + QLatin1Char(' ') + main).toLower().replace(QLatin1Char(' '), QLatin1Char('-')))
        + QLatin1Char('-') + QString::number(number);
    QVariantList steps, variants, tags, pantry;
    for (int i = 0; i < 8; ++i)
        steps.append(step(random, i, main, side));
    // Prices run from 1990 to 2389 for two servings and from 3980 to 4379 for four.
    for (int serves : {2, 4})
        variants.append(QVariantMap{{QStringLiteral("uuid"), uuid(random)},
                                    {QStringLiteral("name"), QStringLiteral("%1 servings").arg(serves)},
                                    {QStringLiteral("desc"), QStringLiteral("Everything for %1 people, pre-portioned.").arg(serves)},
                                    {QStringLiteral("price"), serves * 995 + random.bounded(400)},
                                    {QStringLiteral("created"), serverDate(random)},
                                    {QStringLiteral("updated"), serverDate(random)}});
    // Redraws until three different tags are found, so a recipe never links the same tag twice.
    // The number of draws therefore varies from recipe to recipe.
    while (tags.size() < 3) {
        const QString tag = pick(random, kTags);
        if (!tags.contains(tag))
            tags.append(tag);
    }
    const int firstPantry = random.bounded(kPantryPool);
    // The second index lies 1 to 199 places after the first, wrapping round the pool, so the two
    // always differ. With a first index of 150 and a draw of 60, it is 211 % 200 = 11.
    pantry = {pantryProduct(firstPantry), pantryProduct((firstPantry + 1 + random.bounded(kPantryPool - 1)) % kPantryPool)};
    const int prep = 5 + random.bounded(25);
    // Every tenth recipe, starting with number 0, gets status 0, which the all() query of the
    // benchmark filters out: 9,000 of 10,000 remain. The tag in the description is a draw of its
    // own and need not be among the recipe's tags.
    return {{QStringLiteral("uuid"), uuid(random)},
            {QStringLiteral("created"), serverDate(random)},
            {QStringLiteral("updated"), serverDate(random)},
            {QStringLiteral("name"), name},
            {QStringLiteral("description"), QStringLiteral("%1 %2, served with %3. A %4 favourite that comes together in "
                                                           "well under an hour, with a few smart shortcuts from our chefs.")
                                                .arg(adjective, main, side, pick(random, kTags).toLower())},
            {QStringLiteral("id"), hrid},
            {QStringLiteral("status"), number % 10 == 0 ? 0 : 1},
            {QStringLiteral("is_promo"), false},
            {QStringLiteral("in_stock"), random.bounded(5) != 0},
            {QStringLiteral("ingredients_text"), QStringLiteral("2 portions %1, 150 g %2, 1 lemon, 2 cloves garlic, 1 shallot, "
                                                                "20 g butter, 100 ml stock, a handful of parsley, salt, pepper")
                                                     .arg(main, side)},
            {QStringLiteral("prep_time"), prep},
            {QStringLiteral("total_time"), prep + 10 + random.bounded(40)},
            {QStringLiteral("serving_size"), 2},
            {QStringLiteral("url"), QString(QStringLiteral("https://www.savorlane.example/recipes/") + hrid)},
            {QStringLiteral("steps"), steps},
            {QStringLiteral("variants"), variants},
            {QStringLiteral("tags"), tags},
            {QStringLiteral("pantry"), pantry}};
}

// One prepared statement, bound by position; every run leaves it reset with no bindings.
class Statement
{
public:
    // The SQL is compiled here against the current schema, so the tables have to exist before a
    // Statement is made. The object owns the handle, hence no copying, and must be gone before the
    // connection is closed.
    Statement(sqlite3 *db, const char *sql) { sqlite3_prepare_v2(db, sql, -1, &handle, nullptr); }
    ~Statement() { sqlite3_finalize(handle); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // Anything but a QString, such as a missing map entry, is left unbound and so stored as NULL.
    // An empty string is still bound as text.
    void text(int position, const QVariant &value)
    {
        if (value.typeId() != QMetaType::QString)
            return;
        const QByteArray utf8 = value.toString().toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once; the local buffer is gone before
        // the statement runs.
        sqlite3_bind_text64(handle, position, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    void integer(int position, qint64 value) { sqlite3_bind_int64(handle, position, value); }
    // A server date ({"__type__": "date", "data": text}) as the store keeps it: milliseconds, UTC.
    void date(int position, const QVariant &value)
    {
        const QVariantMap typed = value.toMap();
        if (typed.value(QStringLiteral("__type__")).toString() != QLatin1String("date"))
            return;
        // The parsed text has no zone and is taken as local time. Setting the spec afterwards
        // keeps the clock reading and only relabels it as UTC, so the machine's time zone has no
        // effect: 2026-01-01T00:00:00 gives 1767225600000. Text that does not parse leaves the
        // column NULL.
        QDateTime date = QDateTime::fromString(typed.value(QStringLiteral("data")).toString(), Qt::ISODate);
        date.setTimeSpec(Qt::UTC);
        if (date.isValid())
            integer(position, date.toMSecsSinceEpoch());
    }
    bool run()
    {
        // The result is kept before the reset. Resetting permits new bindings, and clearing them
        // stops a value from leaking into the next row where that row leaves the position unbound.
        const int result = sqlite3_step(handle);
        sqlite3_reset(handle);
        sqlite3_clear_bindings(handle);
        return result == SQLITE_DONE;
    }
    // The first column of the first row, for look-ups of a bound key.
    std::optional<qint64> firstId()
    {
        // The id is copied out before the reset, which ends the read and makes the column
        // unavailable. No row gives nullopt.
        std::optional<qint64> id;
        if (sqlite3_step(handle) == SQLITE_ROW)
            id = sqlite3_column_int64(handle, 0);
        sqlite3_reset(handle);
        sqlite3_clear_bindings(handle);
        return id;
    }

private:
    sqlite3_stmt *handle = nullptr;
};

// Writes recipes and their children over one connection, with each statement prepared once and
// reused for every recipe. It neither begins nor ends a transaction; that is left to the caller.
class RawImporter
{
public:
    explicit RawImporter(sqlite3 *database)
        : db(database)
    {
    }
    bool add(const QVariantMap &recipe);

private:
    // The id of the row the look-up finds; else the row the insert (bound by `fill`) creates.
    // The benchmark's input never changes a stored row, so a found row is used as it is.
    template <class Fill>
    std::optional<qint64> findOrInsert(Statement &find, const QString &key, Statement &insert, Fill fill);
    bool link(Statement &statement, qint64 source, std::optional<qint64> target, int position);

    // Must stay the first member: the statements below are initialised in declaration order and
    // use it.
    sqlite3 *db;
    Statement findRecipe{db, "SELECT id FROM \"Product\" WHERE entity = 'Recipe' AND uuid = ?"};
    Statement findPantry{db, "SELECT id FROM \"Product\" WHERE entity = 'Pantry' AND uuid = ?"};
    Statement findVariant{db, "SELECT id FROM \"ProductVariant\" WHERE entity = 'ProductVariant' AND uuid = ?"};
    Statement findTag{db, "SELECT id FROM \"Tag\" WHERE entity = 'Tag' AND name = ?"};
    // The entity is a literal, so position 1 is the uuid. The positions bound in add() follow this
    // column order and must change along with it.
    Statement insertRecipe{db, "INSERT INTO \"Product\" (entity, uuid, created, updated, name, \"desc\", hrid, status, isPromo, "
                               "inStock, ingredientsText, prepTime, totalTime, servingSize, url, hypeFile, imageFile, loopFile, "
                               "downloaded) VALUES ('Recipe', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"};
    Statement insertPantry{db, "INSERT INTO \"Product\" (entity, uuid, created, updated, name, \"desc\") "
                               "VALUES ('Pantry', ?, ?, ?, ?, ?)"};
    Statement insertVariant{db, "INSERT INTO \"ProductVariant\" (entity, uuid, created, updated, name, \"desc\", price) "
                                "VALUES ('ProductVariant', ?, ?, ?, ?, ?, ?)"};
    Statement insertTag{db, "INSERT INTO \"Tag\" (entity, name) VALUES ('Tag', ?)"};
    Statement insertStep{db, "INSERT INTO \"RecipeStep\" (entity, \"index\", \"desc\") VALUES ('RecipeStep', ?, ?)"};
    Statement linkStep{db, "INSERT INTO \"Recipe_steps\" (source, target, position) VALUES (?, ?, ?)"};
    Statement linkVariant{db, "INSERT INTO \"Product_variants\" (source, target, position) VALUES (?, ?, ?)"};
    Statement linkTag{db, "INSERT INTO \"Product_tags\" (source, target, position) VALUES (?, ?, ?)"};
    Statement linkPantry{db, "INSERT INTO \"Recipe_pantry\" (source, target, position) VALUES (?, ?, ?)"};
};

// Shared by everything that has a key: uuid for recipes, pantry products and variants, name for
// tags. A failed insert gives nullopt, which link() turns into false.
template <class Fill>
std::optional<qint64> RawImporter::findOrInsert(Statement &find, const QString &key, Statement &insert, Fill fill)
{
    find.text(1, key);
    if (const auto found = find.firstId())
        return found;
    fill(insert);
    if (!insert.run())
        return std::nullopt;
    // The connection remembers only its latest insert, so this has to be read before another
    // statement inserts.
    return sqlite3_last_insert_rowid(db);
}

// Joins two rows, with the place in the source's list as position, counted from 0, so that the
// order can be restored. Accepting an empty target lets callers pass on the result of
// findOrInsert() unchecked.
bool RawImporter::link(Statement &statement, qint64 source, std::optional<qint64> target, int position)
{
    if (!target)
        return false;
    statement.integer(1, source);
    statement.integer(2, *target);
    statement.integer(3, position);
    return statement.run();
}

// Stores the recipe row, then steps, variants, tags and pantry products with their links. It stops
// at the first failure and leaves the rows written so far for the caller to roll back.
bool RawImporter::add(const QVariantMap &recipe)
{
    const QVariantList steps = recipe.value(QStringLiteral("steps")).toList();
    const auto id = findOrInsert(findRecipe, recipe.value(QStringLiteral("uuid")).toString(), insertRecipe, [&](Statement &row) {
        row.text(1, recipe.value(QStringLiteral("uuid")));
        row.date(2, recipe.value(QStringLiteral("created")));
        row.date(3, recipe.value(QStringLiteral("updated")));
        row.text(4, recipe.value(QStringLiteral("name")));
        row.text(5, recipe.value(QStringLiteral("description")));
        row.text(6, recipe.value(QStringLiteral("id")));
        // Integers are always bound, so a missing number is stored as 0, whereas missing text or a
        // missing date becomes NULL.
        row.integer(7, recipe.value(QStringLiteral("status")).toInt());
        // The store marks a recipe without steps as a promotion.
        row.integer(8, recipe.value(QStringLiteral("is_promo")).toBool() || steps.isEmpty());
        row.integer(9, recipe.value(QStringLiteral("in_stock")).toBool());
        row.text(10, recipe.value(QStringLiteral("ingredients_text")));
        row.integer(11, recipe.value(QStringLiteral("prep_time")).toInt());
        row.integer(12, recipe.value(QStringLiteral("total_time")).toInt());
        row.integer(13, recipe.value(QStringLiteral("serving_size")).toInt());
        // Positions 15 to 18, the three media files and the download date, stay unbound and are
        // stored as NULL.
        row.text(14, recipe.value(QStringLiteral("url")));
    });
    if (!id)
        return false;
    for (int i = 0; i < steps.size(); ++i) {
        const QVariantMap step = steps.at(i).toMap();
        insertStep.integer(1, step.value(QStringLiteral("index")).toInt());
        insertStep.text(2, step.value(QStringLiteral("description")));
        // The short circuit fixes the order: the step's id is read after its insert has succeeded
        // and before link() inserts a row of its own. Steps have no key to look up, so each one
        // becomes a new row.
        if (!insertStep.run() || !link(linkStep, *id, sqlite3_last_insert_rowid(db), i))
            return false;
    }
    const QVariantList variants = recipe.value(QStringLiteral("variants")).toList();
    for (int i = 0; i < variants.size(); ++i) {
        const QVariantMap variant = variants.at(i).toMap();
        const auto target = findOrInsert(findVariant, variant.value(QStringLiteral("uuid")).toString(), insertVariant, [&](Statement &row) {
            row.text(1, variant.value(QStringLiteral("uuid")));
            row.date(2, variant.value(QStringLiteral("created")));
            row.date(3, variant.value(QStringLiteral("updated")));
            row.text(4, variant.value(QStringLiteral("name")));
            row.text(5, variant.value(QStringLiteral("desc")));
            row.integer(6, variant.value(QStringLiteral("price")).toInt());
        });
        if (!link(linkVariant, *id, target, i))
            return false;
    }
    const QStringList tags = recipe.value(QStringLiteral("tags")).toStringList();
    for (int i = 0; i < tags.size(); ++i) {
        const auto target = findOrInsert(findTag, tags.at(i), insertTag, [&](Statement &row) { row.text(1, tags.at(i)); });
        if (!link(linkTag, *id, target, i))
            return false;
    }
    const QVariantList pantry = recipe.value(QStringLiteral("pantry")).toList();
    for (int i = 0; i < pantry.size(); ++i) {
        const QVariantMap product = pantry.at(i).toMap();
        // Positions 2 and 3 are skipped because pantry products carry no dates. They stay NULL, as
        // in the rows from seedPools().
        const auto target = findOrInsert(findPantry, product.value(QStringLiteral("uuid")).toString(), insertPantry, [&](Statement &row) {
            row.text(1, product.value(QStringLiteral("uuid")));
            row.text(4, product.value(QStringLiteral("name")));
            row.text(5, product.value(QStringLiteral("description")));
        });
        if (!link(linkPantry, *id, target, i))
            return false;
    }
    return true;
}

// Runs one or more statements separated by semicolons and stops at the first that fails. The error
// pointer may be null.
bool execute(sqlite3 *db, const char *sql, QString *error)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    if (error)
        *error = QString::fromUtf8(sqlite3_errmsg(db));
    return false;
}
}

QList<QVariantMap> SampleCatalogue::recipes(int count)
{
    // The fixed seed gives the same list on every run, and a shorter list equals the beginning of
    // a longer one.
    QRandomGenerator random(20261213);
    QList<QVariantMap> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i)
        list.append(recipe(random, i));
    return list;
}

// Opens an existing file only, as no create flag is passed, and returns null on failure. The
// caller closes the connection. SQLITE_OPEN_NOMUTEX means that two threads must not use it at the
// same time.
sqlite3 *SampleCatalogue::open(const QString &path)
{
    sqlite3 *db = nullptr;
    // WAL mode is recorded in the file, but the synchronous setting belongs to the connection and
    // has to be made at each opening.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK
        || !execute(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr)) {
        // SQLite usually hands out a handle even when opening fails, so it is closed on this path
        // too.
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

// Inserts without looking for existing rows, unlike the import, so it belongs before rawImport()
// and runs once per store.
bool SampleCatalogue::seedPools(sqlite3 *db, QString *error)
{
    // IMMEDIATE takes the write lock at the start, so a competing writer shows up here and not
    // halfway through the rows.
    if (!execute(db, "BEGIN IMMEDIATE", error))
        return false;
    Statement tag(db, "INSERT INTO \"Tag\" (entity, name) VALUES ('Tag', ?)");
    Statement pantry(db, "INSERT INTO \"Product\" (entity, uuid, name, \"desc\") VALUES ('Pantry', ?, ?, ?)");
    bool ok = true;
    for (int i = 0; i < kTagsStored && ok; ++i) {
        tag.text(1, QString::fromUtf8(kTags[i]));
        ok = tag.run();
    }
    for (int i = 0; i < kPantryStored && ok; ++i) {
        const QVariantMap product = pantryProduct(i);
        pantry.text(1, product.value(QStringLiteral("uuid")));
        pantry.text(2, product.value(QStringLiteral("name")));
        pantry.text(3, product.value(QStringLiteral("description")));
        ok = pantry.run();
    }
    if (ok)
        return execute(db, "COMMIT", error);
    // The message is read before the rollback, which would replace it with its own result.
    if (error)
        *error = QString::fromUtf8(sqlite3_errmsg(db));
    execute(db, "ROLLBACK", nullptr);
    return false;
}

// All recipes go into a single transaction: either the whole list is stored or, after a failed
// add(), none of it. An empty list just commits.
bool SampleCatalogue::rawImport(sqlite3 *db, const QList<QVariantMap> &recipes, QString *error)
{
    if (!execute(db, "BEGIN IMMEDIATE", error))
        return false;
    {
        // The enclosing block ends the importer's life, and so finalizes its statements, before
        // the commit.
        RawImporter importer(db);
        for (const QVariantMap &recipe : recipes) {
            if (!importer.add(recipe)) {
                if (error)
                    *error = QString::fromUtf8(sqlite3_errmsg(db));
                execute(db, "ROLLBACK", nullptr);
                return false;
            }
        }
    }
    return execute(db, "COMMIT", error);
}
