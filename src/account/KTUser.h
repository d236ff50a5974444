#pragma once

#include "KTAddress.h"

#include <QList>

#include <functional>
#include <memory>

class KTDeliveryWindow;
class KTDiscount;

// The signed-in account: e-mail, addresses and the working values of an order in progress.
class KTUser
{
public:
    KTUser();

    std::optional<QString> uuid, email, password, facebookToken, postalCode, shippingNotes;
    std::optional<QString> ccNumber, ccExpiration, ccCvc;
    QList<std::shared_ptr<KTDeliveryWindow>> deliveryWindows;
    std::shared_ptr<KTDiscount> discount;

    bool hasPaymentToken() const { return paymentToken; }

    // Never null: setting nothing installs a new empty address.
    std::shared_ptr<KTAddress> billing() const { return billingAddress; }
    std::shared_ptr<KTAddress> shipping() const { return shippingAddress; }
    void setBilling(std::shared_ptr<KTAddress> address);
    void setShipping(std::shared_ptr<KTAddress> address);

    QVariantMap toDictionary() const;
    void fromDictionary(const QVariantMap &dictionary);
    bool billingAndShippingAddressSame() const;

    // With a uuid: saves the session, then sends the user to the server without waiting.
    void save();
    // The server layer installs how a user is sent to the server.
    using RemoteSave = std::function<void(const KTUser &)>;
    static void setRemoteSave(RemoteSave send);

    QByteArray archivedData() const;
    static std::shared_ptr<KTUser> fromArchive(const QByteArray &data);

private:
    bool paymentToken = false;
    std::shared_ptr<KTAddress> billingAddress;
    std::shared_ptr<KTAddress> shippingAddress;
};
