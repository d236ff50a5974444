/*
 * Translates a delivery window between its typed fields and the server's dictionary. Both
 * directions share the key constants, so each field is written under the key it is read from.
 * Reading updates the object in place, one field per key, so a partial dictionary leaves the other
 * fields with their earlier values.
 */
#include "KTDeliveryWindow.h"

#include "utilities/KTServerValues.h"
#include "utilities/KTGeneralUtilities.h"

namespace {
const QString kIdKey = QStringLiteral("id");
const QString kNameKey = QStringLiteral("name");
const QString kDescriptionKey = QStringLiteral("description");
const QString kNotesKey = QStringLiteral("notes");
const QString kTimezoneKey = QStringLiteral("timezone");
const QString kStartKey = QStringLiteral("start");
const QString kEndKey = QStringLiteral("end");
const QString kCutoffKey = QStringLiteral("cutoff");
const QString kUtcStartKey = QStringLiteral("utc_start");
const QString kUtcEndKey = QStringLiteral("utc_end");
const QString kUtcCutoffKey = QStringLiteral("utc_cutoff");

// Unlike the other numbers, a missing cutoff is not 0.
constexpr float kCutoffWhenMissing = -12.0f;
}

QVariantMap KTDeliveryWindow::toDictionary() const
{
    // The numbers go out as they are, with no null form: a cleared cutoff is sent as -12 and the
    // other cleared numbers as 0. Only the texts can become null.
    return {
        {QStringLiteral("__type__"), QStringLiteral("DeliveryWindow")},
        {kCutoffKey, cutoffTime},
        {kEndKey, endTime},
        {kStartKey, startTime},
        {kUtcCutoffKey, utcCutoffTime},
        {kUtcEndKey, utcEndTime},
        {kUtcStartKey, utcStartTime},
        {kDescriptionKey, KTGeneralUtilities::formatValue(description)},
        {kIdKey, KTGeneralUtilities::formatValue(identifier)},
        {kNameKey, KTGeneralUtilities::formatValue(title)},
        {kNotesKey, KTGeneralUtilities::formatValue(remarks)},
        {kTimezoneKey, KTGeneralUtilities::formatValue(zone)},
    };
}

void KTDeliveryWindow::fromDictionary(const QVariantMap &dictionary)
{
    KTServerValues::takeText(dictionary, kIdKey, identifier);
    KTServerValues::takeText(dictionary, kNameKey, title);
    KTServerValues::takeText(dictionary, kDescriptionKey, description);
    KTServerValues::takeText(dictionary, kNotesKey, remarks);
    KTServerValues::takeText(dictionary, kTimezoneKey, zone);
    KTServerValues::takeFloat(dictionary, kStartKey, startTime);
    KTServerValues::takeFloat(dictionary, kEndKey, endTime);
    // The last argument replaces the usual 0. {"cutoff": null} therefore gives -12, while a
    // dictionary without the key leaves cutoffTime alone, which is 0 in a new window.
    KTServerValues::takeFloat(dictionary, kCutoffKey, cutoffTime, kCutoffWhenMissing);
    KTServerValues::takeFloat(dictionary, kUtcStartKey, utcStartTime);
    KTServerValues::takeFloat(dictionary, kUtcEndKey, utcEndTime);
    KTServerValues::takeFloat(dictionary, kUtcCutoffKey, utcCutoffTime);
}
