/*
 * Tests the user record: its two addresses, its server dictionary, its archive and its save.
 * Dictionary tests pass through JSON, while archive tests either make a round trip or write the
 * archive key by key to control what it holds. UserSave initializes the data manager and installs
 * a remote save that notes each email sent, so a test can compare what was stored with what was
 * sent. A save goes to both places, but only for a user with a uuid.
 */
#include "account/KTSession.h"
#include "core/KTDataManager.h"
#include "platform/KTKeyedArchive.h"
#include "platform/KTUserDefaults.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {
// Leaves street2 without a value; tests that need one set it themselves. The street is a parameter
// so that billing and shipping can be told apart.
KTAddress sampleAddress(const QString &street)
{
    KTAddress address;
    address.firstName = QStringLiteral("Ada");
    address.lastName = QStringLiteral("Quill");
    address.street = street;
    address.city = QStringLiteral("Halden");
    address.province = QStringLiteral("ON");
    address.postalCode = QStringLiteral("K1A 0B1");
    address.phone = QStringLiteral("555-0100");
    return address;
}

// Fills the password and the card values too, so that the archive test can show they are left out.
std::shared_ptr<KTUser> sampleUser()
{
    auto user = std::make_shared<KTUser>();
    user->uuid = QStringLiteral("user-uuid-1");
    user->email = QStringLiteral("ada@example.org");
    user->password = QStringLiteral("pw-hunter2");
    user->facebookToken = QStringLiteral("fb-token");
    user->postalCode = QStringLiteral("K1A 0B1");
    user->shippingNotes = QStringLiteral("Leave at the side door");
    user->ccNumber = QStringLiteral("4111111111111111");
    user->ccExpiration = QStringLiteral("09/29");
    user->ccCvc = QStringLiteral("737");
    user->setBilling(std::make_shared<KTAddress>(sampleAddress(QStringLiteral("1 Billing Rd"))));
    user->setShipping(std::make_shared<KTAddress>(sampleAddress(QStringLiteral("2 Shipping Ln"))));
    return user;
}

QJsonObject asJson(const KTUser &user)
{
    return QJsonObject::fromVariantMap(user.toDictionary());
}

// The marker text separates a session that cannot be restored from a stored one whose user has no
// email, which gives no value.
std::optional<QString> storedSessionEmail()
{
    const auto session = KTSession::fromArchive(KTDataManager::defaults().dataForKey(KTDataManager::kSessionKey));
    if (!session)
        return QStringLiteral("<no stored session>");
    return session->user()->email;
}
}

TEST(User, StartsWithEmptyAddressesAndSettingNoneInstallsANewEmptyOne)
{
    KTUser user;
    ASSERT_NE(user.billing(), nullptr);
    ASSERT_NE(user.shipping(), nullptr);
    // With one shared object, an edit to the billing address would change the shipping address as
    // well.
    EXPECT_NE(user.billing(), user.shipping());

    const auto filled = std::make_shared<KTAddress>(sampleAddress(QStringLiteral("1 Billing Rd")));
    user.setBilling(filled);
    user.setBilling(nullptr);

    ASSERT_NE(user.billing(), nullptr);
    EXPECT_NE(user.billing(), filled);
    EXPECT_EQ(user.billing()->street, std::nullopt);
    // Replacing an address must not wipe the old object, which its other holders may still use.
    EXPECT_EQ(filled->street, QStringLiteral("1 Billing Rd"));
}

// The uuid wins when both are set, and the password then stays out of the dictionary.
TEST(UserDictionary, SendsTheUuidOrElseThePassword)
{
    struct Case {
        const char *name;
        std::optional<QString> uuid, password;
        bool sendsUuid, sendsPassword;
    };
    const Case cases[] = {
        {"uuid and password", QStringLiteral("u-1"), QStringLiteral("secret"), true, false},
        {"uuid only", QStringLiteral("u-1"), std::nullopt, true, false},
        {"password only", std::nullopt, QStringLiteral("secret"), false, true},
        {"neither", std::nullopt, std::nullopt, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KTUser user;
        user.uuid = c.uuid;
        user.password = c.password;
        const QJsonObject json = asJson(user);
        // Looks for the key itself, because a value that is not sent must be missing altogether
        // rather than sent as null.
        EXPECT_EQ(json.contains(QStringLiteral("uuid")), c.sendsUuid);
        EXPECT_EQ(json.contains(QStringLiteral("password")), c.sendsPassword);
        // A missing key reads as an undefined value whose text is empty, which matches the empty
        // text expected for it.
        EXPECT_EQ(json.value(QStringLiteral("uuid")).toString(), c.sendsUuid ? *c.uuid : QString());
        EXPECT_EQ(json.value(QStringLiteral("password")).toString(), c.sendsPassword ? *c.password : QString());
    }
}

TEST(UserDictionary, EmptyUserSendsNullsAndBothAddressDictionaries)
{
    KTUser user;
    // Setting a single street shows whether the two address dictionaries have been swapped.
    user.shipping()->street = QStringLiteral("2 Shipping Ln");
    const QJsonObject json = asJson(user);

    EXPECT_EQ(json.value(QStringLiteral("__type__")).toString(), QStringLiteral("User"));
    // A missing key is undefined rather than null, so this also proves that the key is there.
    EXPECT_TRUE(json.value(QStringLiteral("email")).isNull());
    EXPECT_TRUE(json.value(QStringLiteral("postal_code")).isNull());
    EXPECT_EQ(json.value(QStringLiteral("billing")).toObject().value(QStringLiteral("__type__")).toString(),
              QStringLiteral("Address"));
    EXPECT_TRUE(json.value(QStringLiteral("billing")).toObject().value(QStringLiteral("street")).isNull());
    EXPECT_EQ(json.value(QStringLiteral("shipping")).toObject().value(QStringLiteral("street")).toString(),
              QStringLiteral("2 Shipping Ln"));
    // Card values and the rest of the order in progress never travel in the user record.
    const QStringList sent = json.keys();
    // QJsonObject gives its keys in sorted order, so this list must stay alphabetical. It holds
    // neither uuid nor password, since this user has neither.
    EXPECT_EQ(sent, (QStringList{QStringLiteral("__type__"), QStringLiteral("billing"), QStringLiteral("email"),
                                 QStringLiteral("postal_code"), QStringLiteral("shipping")}));
}

TEST(UserDictionary, ParsedBodyTreatsNullAsAbsentAndInstallsNewAddresses)
{
    const auto user = sampleUser();
    // The old address objects are kept to tell whether fromDictionary replaced them or changed
    // them in place.
    const auto oldBilling = user->billing();
    const auto oldShipping = user->shipping();
    const QVariantMap body = QJsonDocument::fromJson(R"({"uuid": "u-2", "email": null, "postal_code": "M5V 2T6",
        "billing": null, "shipping": {"street": "9 New St", "city": null}})")
                                 .object()
                                 .toVariantMap();

    user->fromDictionary(body);

    EXPECT_EQ(user->uuid, QStringLiteral("u-2"));
    // A null keeps the old email here, whereas in an address a null clears the field, as the city
    // below shows.
    EXPECT_EQ(user->email, QStringLiteral("ada@example.org"));
    EXPECT_EQ(user->postalCode, QStringLiteral("M5V 2T6"));
    // A null billing keeps the very same object, not just equal contents.
    EXPECT_EQ(user->billing(), oldBilling);
    // The sent address replaces the old one as a whole; the old object is left alone.
    ASSERT_NE(user->shipping(), oldShipping);
    EXPECT_EQ(user->shipping()->street, QStringLiteral("9 New St"));
    // The body names no first name, and the old "Ada" must not carry over into the new address.
    EXPECT_EQ(user->shipping()->firstName, std::nullopt);
    EXPECT_EQ(user->shipping()->city, std::nullopt);
    EXPECT_EQ(oldShipping->street, QStringLiteral("2 Shipping Ln"));
}

TEST(UserAddresses, SameWhenEveryDeliveryFieldMatchesExactly)
{
    using Member = std::optional<QString> KTAddress::*;
    struct Case {
        const char *name;
        Member member;
        std::optional<QString> shipping, billing;
        bool same;
    };
    // Names do not count towards sameness, and texts must match to the letter, including case and
    // blanks. Two street2 fields without a value count as different, while two empty ones count as
    // the same.
    const Case cases[] = {
        {"names differ", &KTAddress::firstName, QStringLiteral("Ada"), QStringLiteral("Bea"), true},
        {"both street2 empty", &KTAddress::street2, QString(), QString(), true},
        {"both street2 nil", &KTAddress::street2, std::nullopt, std::nullopt, false},
        {"street2 nil and empty", &KTAddress::street2, std::nullopt, QString(), false},
        {"street differs", &KTAddress::street, QStringLiteral("1 Main"), QStringLiteral("2 Main"), false},
        {"street differs in case", &KTAddress::street, QStringLiteral("1 main"), QStringLiteral("1 Main"), false},
        {"phone differs", &KTAddress::phone, QStringLiteral("555-0100"), QStringLiteral("555-0199"), false},
        {"city differs", &KTAddress::city, QStringLiteral("Halden"), QStringLiteral("Bergen"), false},
        {"province differs", &KTAddress::province, QStringLiteral("ON"), QStringLiteral("QC"), false},
        {"postal code differs", &KTAddress::postalCode, QStringLiteral("K1A 0B1"), QStringLiteral("K1A0B1"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KTUser user;
        KTAddress shipping = sampleAddress(QStringLiteral("1 Main"));
        // Without a street2 on both sides the comparison would be false in any case, and the other
        // rows would prove nothing about their own field.
        shipping.street2 = QStringLiteral("Unit 4");
        // Copied before the case is applied, so the two addresses differ at most in the member
        // under test.
        KTAddress billing = shipping;
        shipping.*c.member = c.shipping;
        billing.*c.member = c.billing;
        user.setShipping(std::make_shared<KTAddress>(shipping));
        user.setBilling(std::make_shared<KTAddress>(billing));
        EXPECT_EQ(user.billingAndShippingAddressSame(), c.same);
    }
}

TEST(UserArchive, RoundTripKeepsTheAccountButNoSecrets)
{
    const auto user = sampleUser();
    // A null entry in the list must not upset archiving; the windows are not restored at all, as
    // the empty list below shows.
    user->deliveryWindows.append(nullptr);

    const QByteArray data = user->archivedData();
    const auto restored = KTUser::fromArchive(data);

    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->uuid, user->uuid);
    EXPECT_EQ(restored->email, user->email);
    EXPECT_EQ(restored->facebookToken, user->facebookToken);
    EXPECT_EQ(restored->postalCode, user->postalCode);
    EXPECT_EQ(restored->shippingNotes, user->shippingNotes);
    EXPECT_EQ(restored->billing()->street, QStringLiteral("1 Billing Rd"));
    EXPECT_EQ(restored->billing()->phone, QStringLiteral("555-0100"));
    EXPECT_EQ(restored->shipping()->street, QStringLiteral("2 Shipping Ln"));
    EXPECT_EQ(restored->shipping()->firstName, QStringLiteral("Ada"));
    // The flag was never set on this user, so it comes back false; the next test covers true.
    EXPECT_FALSE(restored->hasPaymentToken());

    EXPECT_EQ(restored->password, std::nullopt);
    EXPECT_EQ(restored->ccNumber, std::nullopt);
    EXPECT_EQ(restored->ccExpiration, std::nullopt);
    EXPECT_EQ(restored->ccCvc, std::nullopt);
    EXPECT_EQ(restored->discount, nullptr);
    EXPECT_TRUE(restored->deliveryWindows.isEmpty());
    // Searching the raw bytes catches a secret that is written but not read back, which the checks
    // on the restored user cannot see. Dereferencing is fine because sampleUser sets these three.
    for (const QString &secret : {*user->password, *user->ccNumber, *user->ccCvc}) {
        SCOPED_TRACE(secret.toStdString());
        EXPECT_FALSE(data.contains(secret.toUtf8()));
    }
}

// Archives already on disk name the postal code in camel case, unlike the server.
TEST(UserArchive, ReadsTheStoredKeysAndKeepsThePaymentTokenFlag)
{
    // Writing the keys by hand pins their names. A round trip would still pass if the writer and
    // the reader were renamed together.
    KTKeyedArchiver archiver(QStringLiteral("KTUser"));
    archiver.encodeString(QStringLiteral("uuid"), QStringLiteral("user-uuid-1"));
    archiver.encodeString(QStringLiteral("email"), QStringLiteral("ada@example.org"));
    archiver.encodeString(QStringLiteral("facebook_token"), QStringLiteral("fb-token"));
    archiver.encodeString(QStringLiteral("postalCode"), QStringLiteral("K1A 0B1"));
    archiver.encodeString(QStringLiteral("shipping_notes"), QStringLiteral("Side door"));
    archiver.encodeBool(QStringLiteral("has_payment_token"), true);
    // An address is stored as a complete archive of its own, nested as bytes inside the user's.
    archiver.encodeData(QStringLiteral("shipping"), sampleAddress(QStringLiteral("2 Shipping Ln")).archivedData());

    const auto restored = KTUser::fromArchive(archiver.encodedData());

    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->uuid, QStringLiteral("user-uuid-1"));
    EXPECT_EQ(restored->email, QStringLiteral("ada@example.org"));
    EXPECT_EQ(restored->facebookToken, QStringLiteral("fb-token"));
    EXPECT_EQ(restored->postalCode, QStringLiteral("K1A 0B1"));
    EXPECT_EQ(restored->shippingNotes, QStringLiteral("Side door"));
    EXPECT_EQ(restored->shipping()->street, QStringLiteral("2 Shipping Ln"));
    EXPECT_TRUE(restored->hasPaymentToken());
    // The first archive was made by hand, so only this second trip shows that the user writes the
    // flag as well as reading it.
    const auto again = KTUser::fromArchive(restored->archivedData());
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->hasPaymentToken());
}

TEST(UserArchive, MissingOrDamagedAddressArchivesLeaveEmptyAddresses)
{
    const QByteArray shipping = sampleAddress(QStringLiteral("2 Shipping Ln")).archivedData();
    struct Case {
        const char *name;
        std::optional<QByteArray> billing;
    };
    // The garbage is given its length of 18 because it contains a zero byte, where a plain C
    // string would end after one byte.
    const Case cases[] = {
        {"absent", std::nullopt},
        {"truncated", shipping.left(shipping.size() - 3)},
        {"garbage", QByteArray("\xff\x00\x13 not an archive", 18)},
        {"archive of another class", KTKeyedArchiver(QStringLiteral("KTUser")).encodedData()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KTKeyedArchiver archiver(QStringLiteral("KTUser"));
        archiver.encodeString(QStringLiteral("email"), QStringLiteral("ada@example.org"));
        // The shipping archive is sound in each case, so the test also shows that a bad billing
        // entry does not spoil its neighbours.
        archiver.encodeData(QStringLiteral("shipping"), shipping);
        if (c.billing)
            archiver.encodeData(QStringLiteral("billing"), *c.billing);

        const auto restored = KTUser::fromArchive(archiver.encodedData());

        ASSERT_NE(restored, nullptr);
        EXPECT_EQ(restored->email, QStringLiteral("ada@example.org"));
        // A refused billing archive leaves an empty address in place, never a null pointer.
        ASSERT_NE(restored->billing(), nullptr);
        EXPECT_EQ(restored->billing()->street, std::nullopt);
        EXPECT_EQ(restored->shipping()->street, QStringLiteral("2 Shipping Ln"));
    }
}

// The remote save is set on the class, not on one user, so it is shared by the users a test
// creates.
class UserSave : public testing::Test
{
protected:
    void SetUp() override
    {
        KTDataManager::initialize();
        // The function captures this fixture, so it must be removed before the fixture goes away.
        // A user without an email still adds an empty entry, which keeps the number of entries
        // equal to the number of sends.
        KTUser::setRemoteSave([this](const KTUser &user) { sentEmails.append(user.email.value_or(QString())); });
    }
    // Takes the function out again, so that a later test cannot call into a destroyed fixture.
    void TearDown() override { KTUser::setRemoteSave(nullptr); }

    QStringList sentEmails;
};

TEST_F(UserSave, WithUuidStoresTheSessionAndSendsTheUser)
{
    auto user = std::make_shared<KTUser>();
    user->uuid = QStringLiteral("user-uuid-1");
    user->email = QStringLiteral("first@example.org");
    KTDataManager::session()->setUser(user);
    // Setting the user already stores the session, so this fixes the starting point from which
    // save has to move the stored email.
    ASSERT_EQ(storedSessionEmail(), QStringLiteral("first@example.org"));

    // The session holds this same object, so the edit reaches the stored archive once save writes
    // it.
    user->email = QStringLiteral("second@example.org");
    user->save();

    EXPECT_EQ(storedSessionEmail(), QStringLiteral("second@example.org"));
    // Exactly one entry: save sends once, and setUser before it sent nothing.
    EXPECT_EQ(sentEmails, QStringList{QStringLiteral("second@example.org")});
}

TEST_F(UserSave, WithoutUuidDoesNothing)
{
    auto user = std::make_shared<KTUser>();
    user->email = QStringLiteral("first@example.org");
    // Storing through setUser needs no uuid, so there is an older copy on which an unwanted save
    // would show.
    KTDataManager::session()->setUser(user);

    user->email = QStringLiteral("second@example.org");
    user->save();

    // The stored copy keeps the first email although the object in memory has the second.
    EXPECT_EQ(storedSessionEmail(), QStringLiteral("first@example.org"));
    EXPECT_TRUE(sentEmails.isEmpty());
}

TEST_F(UserSave, WithNoRemoteSaveInstalledStillStoresTheSession)
{
    // Undoes what SetUp installed; save then has nowhere to send the user but must still store it.
    KTUser::setRemoteSave(nullptr);
    auto user = std::make_shared<KTUser>();
    user->uuid = QStringLiteral("user-uuid-1");
    // The user has no email at this point, so the one found at the end can only have been written
    // by save.
    KTDataManager::session()->setUser(user);

    user->email = QStringLiteral("third@example.org");
    user->save();

    EXPECT_EQ(storedSessionEmail(), QStringLiteral("third@example.org"));
}
