#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

#include <filesystem>
#include <mutex>
#include <optional>

// The catalogue the service answers from: recipes, this week's and last week's menus,
// delivery windows by postal code and discount codes, less the codes and windows a test has
// withdrawn. Safe to use from any thread.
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
    // Whether the window `id` is one of those offered for `postalCode`.
    bool deliversTo(const QString &id, const QString &postalCode) const;
    // True when `variant` is a variant of the recipe or pantry product `product`.
    // Whether a recipe or a pantry product of the catalogue has this variant on sale.
    bool offersVariant(const QString &variant) const;

    // Adds or replaces the recipe with the uuid of `recipe`, marking it updated at `now` or
    // just after the latest update already there, so a sync never misses it. Returns it.
    QJsonObject upsertRecipe(QJsonObject recipe, const QDateTime &now);
    void setCurrentWeek(const QJsonArray &uuids);
    void setPreviousWeek(const QJsonArray &uuids);

    // A withdrawn code is no longer found or accepted, nor a withdrawn window offered or
    // accepted; false when the catalogue has no such code or window.
    bool withdrawDiscount(const QString &code);
    bool withdrawDeliveryWindow(const QString &id);
    void restoreWithdrawn();

private:
    bool offersWindow(const QJsonValue &window) const;

    mutable std::mutex mutex_;
    QList<QJsonObject> recipes_;
    QJsonArray current_;
    QJsonArray previous_;
    QJsonObject deliveryWindows_;
    QJsonObject discounts_;
    QSet<QString> withdrawnCodes_;
    QSet<QString> withdrawnWindows_;
};

// The catalogue document of a catalogue folder: catalogue.json, or catalogue/catalogue.json
// (the layout of the sample catalogue in data/).
std::filesystem::path catalogueFile(const std::filesystem::path &folder);
}
