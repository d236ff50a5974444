#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

// A postal address, as the shipping and billing forms fill it and the server sends it.
class KTAddress
{
public:
    std::optional<QString> firstName, lastName, street, street2, city, province, postalCode, phone;

    // The server form: "__type__" "Address" and all eight fields, JSON null for the empty ones.
    QVariantMap toDictionary() const;
    // Sets each of the eight fields present in the dictionary; a null clears it.
    void fromDictionary(const QVariantMap &dictionary);
    // Everything but street2 and phone must be filled in.
    bool isValid() const;

    QByteArray archivedData() const;
    // Nothing for a damaged or foreign archive.
    static std::shared_ptr<KTAddress> fromArchive(const QByteArray &data);
};
