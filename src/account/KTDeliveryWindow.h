#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// A delivery window the server offers for an order. Only the server sets it, through
// fromDictionary.
class KTDeliveryWindow
{
public:
    const std::optional<QString> &ID() const { return identifier; }
    const std::optional<QString> &name() const { return title; }
    const std::optional<QString> &desc() const { return description; }
    const std::optional<QString> &notes() const { return remarks; }
    const std::optional<QString> &timezone() const { return zone; }
    float start() const { return startTime; }
    float end() const { return endTime; }
    float cutoff() const { return cutoffTime; }
    float utc_start() const { return utcStartTime; }
    float utc_end() const { return utcEndTime; }
    float utc_cutoff() const { return utcCutoffTime; }

    // The server form: "__type__" "DeliveryWindow", the six numbers and the five texts, JSON
    // null for missing texts.
    QVariantMap toDictionary() const;
    // Sets each field whose key is present. A null, or a value that cannot be read as the
    // field's type, clears it: no text, 0, or -12 for "cutoff".
    void fromDictionary(const QVariantMap &dictionary);

private:
    std::optional<QString> identifier, title, description, remarks, zone;
    float startTime = 0, endTime = 0, cutoffTime = 0;
    float utcStartTime = 0, utcEndTime = 0, utcCutoffTime = 0;
};
