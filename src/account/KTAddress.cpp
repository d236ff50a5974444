/*
 * Moves an address between its members, a server dictionary and a keyed archive, driven by one
 * table that pairs a key with a pointer to member. Writing and reading walk the same table, so a
 * row added there takes part in all four conversions. The validity check names its fields itself
 * and has to be updated separately.
 */
#include "KTAddress.h"

#include "utilities/KTGeneralUtilities.h"
#include "utilities/KTServerValues.h"
#include "platform/KTKeyedArchive.h"

#include <array>

namespace {
const QString kArchiveClass = QStringLiteral("KTAddress");

// The same keys serve the server dictionary and the archive.
struct Field {
    QString key;
    std::optional<QString> KTAddress::*member;
};

// Built on the first call and shared afterwards. A ninth row needs the 8 raised here and below; a
// size larger than the list would leave spare rows with a null member pointer.
const std::array<Field, 8> &fields()
{
    static const std::array<Field, 8> all{{
        {QStringLiteral("first_name"), &KTAddress::firstName},
        {QStringLiteral("last_name"), &KTAddress::lastName},
        {QStringLiteral("street"), &KTAddress::street},
        {QStringLiteral("street2"), &KTAddress::street2},
        {QStringLiteral("city"), &KTAddress::city},
        {QStringLiteral("province"), &KTAddress::province},
        {QStringLiteral("postal_code"), &KTAddress::postalCode},
        {QStringLiteral("phone"), &KTAddress::phone},
    }};
    return all;
}

// Absent and empty both count as missing, but a single space counts as filled, since nothing is
// trimmed.
bool isFilled(const std::optional<QString> &value)
{
    return value && !value->isEmpty();
}
}

QVariantMap KTAddress::toDictionary() const
{
    QVariantMap dictionary{{QStringLiteral("__type__"), QStringLiteral("Address")}};
    for (const Field &field : fields())
        dictionary.insert(field.key, KTGeneralUtilities::formatValue(this->*field.member));
    return dictionary;
}

void KTAddress::fromDictionary(const QVariantMap &dictionary)
{
    for (const Field &field : fields())
        KTServerValues::takeText(dictionary, field.key, this->*field.member);
}

// street2 and phone are not required, so an address lacking both can still be valid.
bool KTAddress::isValid() const
{
    return isFilled(firstName) && isFilled(lastName) && isFilled(street) && isFilled(city) && isFilled(province)
           && isFilled(postalCode);
}

QByteArray KTAddress::archivedData() const
{
    KTKeyedArchiver archiver(kArchiveClass);
    for (const Field &field : fields())
        archiver.encodeString(field.key, this->*field.member);
    return archiver.encodedData();
}

std::shared_ptr<KTAddress> KTAddress::fromArchive(const QByteArray &data)
{
    // The class name is the one archivedData writes; if opening fails, the caller gets null, not
    // an empty address.
    const auto unarchiver = KTKeyedUnarchiver::open(data, kArchiveClass);
    if (!unarchiver)
        return nullptr;
    auto address = std::make_shared<KTAddress>();
    for (const Field &field : fields())
        (*address).*field.member = unarchiver->decodeString(field.key);
    return address;
}
