/*
 * Keeps three catalogue values in the user defaults, two lists of uuids and one date, each under
 * its own key. The class caches nothing: a getter asks the defaults on each call. A setter first
 * reads what is stored and writes only when the new value differs, so the getters and setters
 * share no state but the defaults.
 */
#include "KTCatalogueState.h"

#include "platform/KTUserDefaults.h"

const QString KTCatalogueState::kCurrentWeekKey = QStringLiteral("currentWeek");
const QString KTCatalogueState::kPreviousWeekKey = QStringLiteral("previousWeek");
const QString KTCatalogueState::kLastUpdatedKey = QStringLiteral("lastUpdated");

namespace {
// An unchanged value is not written again: every write reaches the disk at once.
void storeStringList(const QString &key, const QStringList &uuids)
{
    KTUserDefaults &defaults = KTUserDefaults::standard();
    const auto stored = defaults.stringListForKey(key);
    // A list that was never stored does not count as equal to an empty one, so an empty list is
    // still written the first time.
    if (stored && *stored == uuids)
        return;
    defaults.setObject(key, uuids);
}
}

std::optional<QStringList> KTCatalogueState::currentWeek()
{
    return KTUserDefaults::standard().stringListForKey(kCurrentWeekKey);
}

void KTCatalogueState::currentWeek(const QStringList &uuids)
{
    storeStringList(kCurrentWeekKey, uuids);
}

std::optional<QStringList> KTCatalogueState::previousWeek()
{
    return KTUserDefaults::standard().stringListForKey(kPreviousWeekKey);
}

void KTCatalogueState::previousWeek(const QStringList &uuids)
{
    storeStringList(kPreviousWeekKey, uuids);
}

std::optional<QDateTime> KTCatalogueState::lastUpdated()
{
    return KTUserDefaults::standard().dateForKey(kLastUpdatedKey);
}

void KTCatalogueState::lastUpdated(const QDateTime &date)
{
    const auto stored = lastUpdated();
    if (stored && *stored == date)
        return;
    KTUserDefaults::standard().setObject(kLastUpdatedKey, date);
}
