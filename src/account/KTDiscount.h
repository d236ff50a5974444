#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// A discount the server grants an order. Only the server sets it, through fromDictionary.
class KTDiscount
{
public:
    static constexpr qint32 kPercentage = 1;
    static constexpr qint32 kFixedAmount = 2;

    // A percentage or cents, depending on the type.
    qint32 amount() const { return reduction; }
    const std::optional<QString> &code() const { return codeText; }
    const std::optional<QString> &uuid() const { return uuidText; }
    const std::optional<QString> &name() const { return nameText; }
    // kPercentage or kFixedAmount; any other value reduces nothing.
    qint32 type() const { return kind; }

    // The server form: "__type__" "Discount", the five fields, the type as a plain number and
    // JSON null for missing texts.
    QVariantMap toDictionary() const;
    // Sets each field whose key is present. A null, or a value that cannot be read as the
    // field's type, clears it. The type is the "id" of the dictionary under "type".
    void fromDictionary(const QVariantMap &dictionary);

private:
    qint32 reduction = 0;
    std::optional<QString> codeText, uuidText, nameText;
    qint32 kind = 0;
};
