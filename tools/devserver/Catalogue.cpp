/*
 * Holds the service's catalogue in memory and answers lookups on it, all under one mutex. load
 * fills it from a JSON document; route handlers and order checks then read copies, so no caller
 * holds a reference into guarded data. Withdrawn codes and windows are kept in sets beside the
 * data and filtered out on reading, which lets restoreWithdrawn bring them back without reloading.
 * Postal codes are normalised both on loading and on lookup, and the two must stay in step.
 */
#include "Catalogue.h"

#include "Json.h"

#include <QJsonDocument>

namespace devserver {
namespace {
// Postal codes are matched the way people type them: any case, with or without spaces.
QString postalKey(const QString &code)
{
    // "sw1a 1aa" and "SW1A1AA" both become "SW1A1AA". Only the space character is removed; a
    // hyphen stays part of the key.
    QString key = code.toUpper();
    key.remove(QLatin1Char(' '));
    return key;
}

// A product without a "variants" array yields an empty one, and so false.
bool hasVariant(const QJsonObject &product, const QString &variant)
{
    const QJsonArray variants = product.value(QStringLiteral("variants")).toArray();
    return std::any_of(variants.begin(), variants.end(), [&](const QJsonValue &value) {
        return value.toObject().value(QStringLiteral("uuid")).toString() == variant;
    });
}
}

// Everything is parsed into locals first, so a failed load leaves the catalogue as it was.
// `problem` is written without a check and must not be null; on success it is left untouched.
bool Catalogue::load(const QByteArray &text, QString *problem)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        *problem = error.error != QJsonParseError::NoError ? error.errorString()
                                                           : QStringLiteral("the document is not an object");
        return false;
    }
    const QJsonObject root = document.object();
    QList<QJsonObject> recipes;
    // One recipe without a uuid rejects the whole document, since upsertRecipe finds recipes by
    // it. An entry that is not an object reads as an empty one and is rejected the same way.
    for (const QJsonValue &recipe : root.value(QStringLiteral("recipes")).toArray()) {
        if (recipe.toObject().value(QStringLiteral("uuid")).toString().isEmpty()) {
            *problem = QStringLiteral("a recipe has no uuid");
            return false;
        }
        recipes.append(recipe.toObject());
    }
    // Keys are folded as lookups fold them. If two keys of the document fold to the same text, the
    // later one in iteration order replaces the earlier.
    QJsonObject windowsByKey;
    const QJsonObject windows = root.value(QStringLiteral("delivery_windows")).toObject();
    for (auto it = windows.begin(); it != windows.end(); ++it)
        windowsByKey.insert(postalKey(it.key()), it.value());

    // The lock is taken only now, so readers do not wait for the parsing and see either the old
    // catalogue or the new one. Withdrawals are not reset by a load.
    const std::lock_guard lock(mutex_);
    recipes_ = recipes;
    current_ = root.value(QStringLiteral("current")).toArray();
    previous_ = root.value(QStringLiteral("previous")).toArray();
    deliveryWindows_ = windowsByKey;
    discounts_ = root.value(QStringLiteral("discounts")).toObject();
    return true;
}

QJsonArray Catalogue::recipes() const
{
    const std::lock_guard lock(mutex_);
    QJsonArray all;
    for (const QJsonObject &recipe : recipes_)
        all.append(recipe);
    return all;
}

// The comparison is strict: a recipe stamped exactly at `moment` is left out, so a client can pass
// the latest date it has seen without getting that recipe again. Recipes with no readable date are
// left out too.
QJsonArray Catalogue::recipesUpdatedAfter(const QDateTime &moment) const
{
    const std::lock_guard lock(mutex_);
    QJsonArray later;
    for (const QJsonObject &recipe : recipes_) {
        const auto updated = dateFromValue(recipe.value(QStringLiteral("updated")));
        if (updated && *updated > moment)
            later.append(recipe);
    }
    return later;
}

QJsonArray Catalogue::currentWeek() const
{
    const std::lock_guard lock(mutex_);
    return current_;
}

QJsonArray Catalogue::previousWeek() const
{
    const std::lock_guard lock(mutex_);
    return previous_;
}

// Nothing means the postal code is unknown; an empty array means it is known but has no window on
// offer. Callers rely on the difference.
std::optional<QJsonArray> Catalogue::deliveryWindows(const QString &postalCode) const
{
    const std::lock_guard lock(mutex_);
    const QJsonValue windows = deliveryWindows_.value(postalKey(postalCode));
    if (!windows.isArray())
        return std::nullopt;
    QJsonArray offered;
    for (const QJsonValue &window : windows.toArray()) {
        if (offersWindow(window))
            offered.append(window);
    }
    return offered;
}

// Codes are matched exactly, case included, unlike postal codes.
std::optional<QJsonObject> Catalogue::discountByCode(const QString &code) const
{
    const std::lock_guard lock(mutex_);
    const QJsonValue discount = discounts_.value(code);
    if (!discount.isObject() || withdrawnCodes_.contains(code))
        return std::nullopt;
    return discount.toObject();
}

// Orders name a discount by uuid, while the discounts and the withdrawals are keyed by code, hence
// the walk over all entries.
bool Catalogue::hasDiscount(const QString &uuid) const
{
    const std::lock_guard lock(mutex_);
    for (auto it = discounts_.begin(); it != discounts_.end(); ++it) {
        if (it.value().toObject().value(QStringLiteral("uuid")).toString() == uuid && !withdrawnCodes_.contains(it.key()))
            return true;
    }
    return false;
}

// The first window with this id decides. That is enough even if the id is listed under several
// postal codes, because withdrawal goes by id alone and every such entry gets the same answer.
bool Catalogue::hasDeliveryWindow(const QString &id) const
{
    const std::lock_guard lock(mutex_);
    for (const QJsonValue &windows : deliveryWindows_) {
        for (const QJsonValue &window : windows.toArray()) {
            if (idText(window.toObject().value(QStringLiteral("id"))) == id)
                return offersWindow(window);
        }
    }
    return false;
}

// Narrower than hasDeliveryWindow: the id must be listed under this very postal code. An unknown
// code gives an empty array and so false.
bool Catalogue::deliversTo(const QString &id, const QString &postalCode) const
{
    const std::lock_guard lock(mutex_);
    const QJsonArray windows = deliveryWindows_.value(postalKey(postalCode)).toArray();
    return std::any_of(windows.begin(), windows.end(), [&](const QJsonValue &window) {
        return idText(window.toObject().value(QStringLiteral("id"))) == id && offersWindow(window);
    });
}

// Reads withdrawnWindows_ without locking, so the caller must hold mutex_. Locking here would
// deadlock, as std::mutex is not recursive and the callers already own it.
bool Catalogue::offersWindow(const QJsonValue &window) const
{
    return !withdrawnWindows_.contains(idText(window.toObject().value(QStringLiteral("id"))));
}

// Looks at the recipe's own variants and at those of its pantry products, one level down and no
// deeper.
bool Catalogue::offersVariant(const QString &variant) const
{
    const std::lock_guard lock(mutex_);
    for (const QJsonObject &recipe : recipes_) {
        if (hasVariant(recipe, variant))
            return true;
        for (const QJsonValue &pantry : recipe.value(QStringLiteral("pantry")).toArray()) {
            if (hasVariant(pantry.toObject(), variant))
                return true;
        }
    }
    return false;
}

QJsonObject Catalogue::upsertRecipe(QJsonObject recipe, const QDateTime &now)
{
    const std::lock_guard lock(mutex_);
    // Dates travel in whole seconds, so the comparison is made in whole seconds too.
    QDateTime stamp = QDateTime::fromSecsSinceEpoch(now.toSecsSinceEpoch(), Qt::UTC);
    // Pushes the stamp past every readable date already present, including that of the recipe
    // being replaced. With now at second 100 and recipes at 100 and 105, it moves to 101 and then
    // to 106. recipesUpdatedAfter compares strictly, so an equal stamp would be missed by a client
    // that had synced up to it.
    for (const QJsonObject &existing : recipes_) {
        const auto updated = dateFromValue(existing.value(QStringLiteral("updated")));
        if (updated && *updated >= stamp)
            stamp = updated->addSecs(1);
    }
    // An "updated" given by the caller is overwritten, whereas a "created" already in the recipe
    // is kept.
    recipe.insert(QStringLiteral("updated"), dateValue(stamp));
    if (!recipe.contains(QStringLiteral("created")))
        recipe.insert(QStringLiteral("created"), dateValue(stamp));
    const QString uuid = recipe.value(QStringLiteral("uuid")).toString();
    const auto same = std::find_if(recipes_.begin(), recipes_.end(), [&](const QJsonObject &existing) {
        return existing.value(QStringLiteral("uuid")).toString() == uuid;
    });
    // A replacement keeps its place in the list; a new recipe goes to the end.
    if (same == recipes_.end())
        recipes_.append(recipe);
    else
        *same = recipe;
    return recipe;
}

void Catalogue::setCurrentWeek(const QJsonArray &uuids)
{
    const std::lock_guard lock(mutex_);
    current_ = uuids;
}

void Catalogue::setPreviousWeek(const QJsonArray &uuids)
{
    const std::lock_guard lock(mutex_);
    previous_ = uuids;
}

// The discount is only hidden, not erased. Withdrawing the same code again still returns true,
// since the entry is still there.
bool Catalogue::withdrawDiscount(const QString &code)
{
    const std::lock_guard lock(mutex_);
    if (!discounts_.value(code).isObject())
        return false;
    withdrawnCodes_.insert(code);
    return true;
}

// The id is recorded once and applies to every postal code that lists it.
bool Catalogue::withdrawDeliveryWindow(const QString &id)
{
    const std::lock_guard lock(mutex_);
    for (const QJsonValue &windows : deliveryWindows_) {
        for (const QJsonValue &window : windows.toArray()) {
            if (idText(window.toObject().value(QStringLiteral("id"))) == id) {
                withdrawnWindows_.insert(id);
                return true;
            }
        }
    }
    return false;
}

void Catalogue::restoreWithdrawn()
{
    const std::lock_guard lock(mutex_);
    withdrawnCodes_.clear();
    withdrawnWindows_.clear();
}

// The error_code overload keeps exists from throwing; a failed check counts as absent. The nested
// path is returned without being checked, so the caller learns that it is missing only on opening
// it.
std::filesystem::path catalogueFile(const std::filesystem::path &folder)
{
    const std::filesystem::path direct = folder / "catalogue.json";
    std::error_code error;
    if (std::filesystem::exists(direct, error))
        return direct;
    return folder / "catalogue" / "catalogue.json";
}
}
