#pragma once

#include <QDateTime>
#include <QStringList>

#include <optional>

// What the device knows of the service's catalogue beyond the records: the uuids of this
// week's and last week's recipes, and when the last sync began. Kept in the settings.
class KTCatalogueState
{
public:
    static const QString kCurrentWeekKey;
    static const QString kPreviousWeekKey;
    static const QString kLastUpdatedKey;

    static std::optional<QStringList> currentWeek();
    static void currentWeek(const QStringList &uuids);
    static std::optional<QStringList> previousWeek();
    static void previousWeek(const QStringList &uuids);

    static std::optional<QDateTime> lastUpdated();
    static void lastUpdated(const QDateTime &date);
};
