#include "KTUser.h"

#include "utilities/KTGeneralUtilities.h"
#include "utilities/KTServerValues.h"
#include "KTSessionStore.h"
#include "platform/KTKeyedArchive.h"

#include <QMutex>

namespace {
const QString kArchiveClass = QStringLiteral("KTUser");
const QString kUuidKey = QStringLiteral("uuid");
const QString kEmailKey = QStringLiteral("email");
const QString kBillingKey = QStringLiteral("billing");
const QString kShippingKey = QStringLiteral("shipping");
// The server says "postal_code"; the archive keeps the older camel-case key.
const QString kPostalCodeKey = QStringLiteral("postal_code");
const QString kArchivedPostalCodeKey = QStringLiteral("postalCode");
const QString kFacebookTokenKey = QStringLiteral("facebook_token");
const QString kShippingNotesKey = QStringLiteral("shipping_notes");
const QString kPaymentTokenKey = QStringLiteral("has_payment_token");

// An empty text is a value here, but no text never matches anything.
bool sameText(const std::optional<QString> &a, const std::optional<QString> &b)
{
    return a && b && *a == *b;
}

// A null or unreadable address, like a missing one, keeps the address the user has.
std::shared_ptr<KTAddress> takeAddress(const QVariantMap &dictionary, const QString &key)
{
    const auto fields = KTServerValues::dictionary(dictionary.value(key));
    if (!fields)
        return nullptr;
    auto address = std::make_shared<KTAddress>();
    address->fromDictionary(*fields);
    return address;
}

std::shared_ptr<KTAddress> nestedAddress(const KTKeyedUnarchiver &unarchiver, const QString &key)
{
    const auto data = unarchiver.decodeData(key);
    return data ? KTAddress::fromArchive(*data) : nullptr;
}

// Installed once by the server layer, read by any thread that saves a user.
struct RemoteSaveSlot {
    QMutex lock;
    KTUser::RemoteSave send;
};

RemoteSaveSlot &remoteSaveSlot()
{
    static RemoteSaveSlot slot;
    return slot;
}

KTUser::RemoteSave installedRemoteSave()
{
    RemoteSaveSlot &slot = remoteSaveSlot();
    const QMutexLocker locker(&slot.lock);
    return slot.send;
}
}

KTUser::KTUser()
    : billingAddress(std::make_shared<KTAddress>())
    , shippingAddress(std::make_shared<KTAddress>())
{
}

void KTUser::setBilling(std::shared_ptr<KTAddress> address)
{
    billingAddress = address ? std::move(address) : std::make_shared<KTAddress>();
}

void KTUser::setShipping(std::shared_ptr<KTAddress> address)
{
    shippingAddress = address ? std::move(address) : std::make_shared<KTAddress>();
}

QVariantMap KTUser::toDictionary() const
{
    QVariantMap dictionary{
        {QStringLiteral("__type__"), QStringLiteral("User")},
        {kEmailKey, KTGeneralUtilities::formatValue(email)},
        {kPostalCodeKey, KTGeneralUtilities::formatValue(postalCode)},
        {kBillingKey, billingAddress->toDictionary()},
        {kShippingKey, shippingAddress->toDictionary()},
    };
    // A known user is named by its uuid; only a new one sends the password it signs up with.
    if (uuid)
        dictionary.insert(kUuidKey, *uuid);
    else if (password)
        dictionary.insert(QStringLiteral("password"), *password);
    return dictionary;
}

void KTUser::fromDictionary(const QVariantMap &dictionary)
{
    // Unlike the other records, a null here counts as a missing key: an answer that leaves a
    // field out must not sign the user out of their uuid or drop the e-mail the forms show.
    KTServerValues::takeReadableText(dictionary, kUuidKey, uuid);
    KTServerValues::takeReadableText(dictionary, kEmailKey, email);
    KTServerValues::takeReadableText(dictionary, kPostalCodeKey, postalCode);
    if (auto address = takeAddress(dictionary, kShippingKey))
        shippingAddress = std::move(address);
    if (auto address = takeAddress(dictionary, kBillingKey))
        billingAddress = std::move(address);
}

bool KTUser::billingAndShippingAddressSame() const
{
    const KTAddress &a = *shippingAddress;
    const KTAddress &b = *billingAddress;
    return sameText(a.street, b.street) && sameText(a.street2, b.street2) && sameText(a.phone, b.phone)
           && sameText(a.city, b.city) && sameText(a.province, b.province) && sameText(a.postalCode, b.postalCode);
}

void KTUser::save()
{
    // A user the server has not created yet has nothing to update.
    if (!uuid)
        return;
    KTSessionStore::save();
    // Called outside the lock: the sender may install another one.
    if (const RemoteSave send = installedRemoteSave())
        send(*this);
}

void KTUser::setRemoteSave(RemoteSave send)
{
    RemoteSaveSlot &slot = remoteSaveSlot();
    const QMutexLocker locker(&slot.lock);
    slot.send = std::move(send);
}

QByteArray KTUser::archivedData() const
{
    // The password and card values are never written to disk.
    KTKeyedArchiver archiver(kArchiveClass);
    archiver.encodeString(kEmailKey, email);
    archiver.encodeString(kFacebookTokenKey, facebookToken);
    archiver.encodeString(kArchivedPostalCodeKey, postalCode);
    archiver.encodeString(kShippingNotesKey, shippingNotes);
    archiver.encodeString(kUuidKey, uuid);
    archiver.encodeBool(kPaymentTokenKey, paymentToken);
    archiver.encodeData(kBillingKey, billingAddress->archivedData());
    archiver.encodeData(kShippingKey, shippingAddress->archivedData());
    return archiver.encodedData();
}

std::shared_ptr<KTUser> KTUser::fromArchive(const QByteArray &data)
{
    const auto unarchiver = KTKeyedUnarchiver::open(data, kArchiveClass);
    if (!unarchiver)
        return nullptr;
    auto user = std::make_shared<KTUser>();
    user->email = unarchiver->decodeString(kEmailKey);
    user->facebookToken = unarchiver->decodeString(kFacebookTokenKey);
    user->postalCode = unarchiver->decodeString(kArchivedPostalCodeKey);
    user->shippingNotes = unarchiver->decodeString(kShippingNotesKey);
    user->uuid = unarchiver->decodeString(kUuidKey);
    user->paymentToken = unarchiver->decodeBool(kPaymentTokenKey);
    if (auto address = nestedAddress(*unarchiver, kBillingKey))
        user->billingAddress = std::move(address);
    if (auto address = nestedAddress(*unarchiver, kShippingKey))
        user->shippingAddress = std::move(address);
    return user;
}
