#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <filesystem>
#include <mutex>
#include <optional>

// The catalogue the service answers from: recipes, this week's and last week's menus,
// delivery windows by postal code and discount codes. Safe to use from any thread.
namespace devserver {
class Catalogue {
public:
    // Takes the content of a catalogue document ({"recipes", "current", "previous",
    // "delivery_windows", "discounts"}); false and a reason when it is not one.
    bool load(const QByteArray &text, QString *problem);

    QJsonArray recipes() const;
    QJsonArray recipesUpdatedAfter(const QDateTime &moment) const;
    QJsonArray currentWeek() const;
    QJsonArray previousWeek() const;
    std::optional<QJsonArray> deliveryWindows(const QString &postalCode) const;
    std::optional<QJsonObject> discountByCode(const QString &code) const;

    bool hasDiscount(const QString &uuid) const;
    bool hasDeliveryWindow(const QString &id) const;
    // True when `variant` is a variant of the recipe or pantry product `product`.
    // Whether a recipe or a pantry product of the catalogue has this variant on sale.
    bool offersVariant(const QString &variant) const;

    // Adds or replaces the recipe with the uuid of `recipe`, marking it updated at `now` or
    // just after the latest update already there, so a sync never misses it. Returns it.
    QJsonObject upsertRecipe(QJsonObject recipe, const QDateTime &now);
    void setCurrentWeek(const QJsonArray &uuids);
    void setPreviousWeek(const QJsonArray &uuids);

private:
    mutable std::mutex mutex_;
    QList<QJsonObject> recipes_;
    QJsonArray current_;
    QJsonArray previous_;
    QJsonObject deliveryWindows_;
    QJsonObject discounts_;
};

// The catalogue document of a catalogue folder: catalogue.json, or catalogue/catalogue.json
// (the layout of the sample catalogue in data/).
std::filesystem::path catalogueFile(const std::filesystem::path &folder);
}
