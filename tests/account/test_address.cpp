/*
 * Checks how an address becomes a server dictionary and is read back, when it counts as valid, and
 * that its archive restores the same texts. A table of member pointers and keys drives the field
 * loops, and a filled address with a different text in each field is the usual starting point.
 * Dictionaries pass through Qt's JSON types, so the expectations are about what JSON would carry.
 */
#include "account/KTAddress.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {
using Member = std::optional<QString> KTAddress::*;

// A pointer to member lets one loop read or set the same field on different addresses.
struct FieldCase {
    Member member;
    const char *key;
};

// These eight keys and "__type__" make up the nine entries the dictionary tests count, so a new
// address field needs a row here and a higher count there.
const FieldCase kFields[] = {
    {&KTAddress::firstName, "first_name"}, {&KTAddress::lastName, "last_name"},
    {&KTAddress::street, "street"},        {&KTAddress::street2, "street2"},
    {&KTAddress::city, "city"},            {&KTAddress::province, "province"},
    {&KTAddress::postalCode, "postal_code"}, {&KTAddress::phone, "phone"},
};

// Every field a different text, so a swapped key shows.
KTAddress filledAddress()
{
    KTAddress address;
    for (const FieldCase &field : kFields)
        address.*field.member = QStringLiteral("value of ") + QLatin1String(field.key);
    return address;
}

QJsonObject asJson(const QVariantMap &dictionary)
{
    return QJsonObject::fromVariantMap(dictionary);
}

// Text that does not parse as a JSON object would give an empty map, which reads like a body with
// no keys.
QVariantMap parsed(const char *json)
{
    return QJsonDocument::fromJson(json).object().toVariantMap();
}
}

TEST(AddressDictionary, EmptyAddressSendsEveryFieldAsJsonNull)
{
    const QJsonObject json = asJson(KTAddress().toDictionary());

    EXPECT_EQ(json.size(), 9);
    EXPECT_EQ(json.value(QStringLiteral("__type__")).toString(), QStringLiteral("Address"));
    for (const FieldCase &field : kFields) {
        SCOPED_TRACE(field.key);
        // isNull is false for a missing key (Undefined), so this also checks presence.
        EXPECT_TRUE(json.value(QLatin1String(field.key)).isNull());
    }
}

TEST(AddressDictionary, FilledAddressSendsEachFieldUnderItsKey)
{
    const KTAddress address = filledAddress();
    const QJsonObject json = asJson(address.toDictionary());

    // The count catches an extra key, which the loop over known fields would miss.
    EXPECT_EQ(json.size(), 9);
    for (const FieldCase &field : kFields) {
        SCOPED_TRACE(field.key);
        EXPECT_EQ(json.value(QLatin1String(field.key)).toString(), *(address.*field.member));
    }
}

TEST(AddressDictionary, ParsedBodySetsPresentFieldsAndClearsNullsAndUnreadableOnes)
{
    // Starting from a filled address tells a cleared field from one that was never touched.
    KTAddress address = filledAddress();
    address.fromDictionary(parsed(R"({"first_name": null, "street": "12 Harbour St", "street2": "",
                                      "city": 42, "province": {"name": "ON"}, "__type__": "Address"})"));

    EXPECT_EQ(address.firstName, std::nullopt);
    EXPECT_EQ(address.street, QStringLiteral("12 Harbour St"));
    // Text sent empty stays a present, empty text; an optional without a value would not equal
    // QString().
    EXPECT_EQ(address.street2, QString());
    // A number is read as its text; a dictionary is unreadable and clears like a null.
    EXPECT_EQ(address.city, QStringLiteral("42"));
    EXPECT_EQ(address.province, std::nullopt);
    // Absent keys keep what was there.
    EXPECT_EQ(address.lastName, QStringLiteral("value of last_name"));
    EXPECT_EQ(address.postalCode, QStringLiteral("value of postal_code"));
    EXPECT_EQ(address.phone, QStringLiteral("value of phone"));
}

TEST(AddressDictionary, SurvivesTheTripThroughJson)
{
    KTAddress sent = filledAddress();
    // One field without a value makes the trip too, as a JSON null.
    sent.street2.reset();
    const QByteArray body = QJsonDocument(asJson(sent.toDictionary())).toJson();

    // The receiver starts filled, so its street2 can only end up without a value if the null
    // clears it.
    KTAddress received = filledAddress();
    received.fromDictionary(QJsonDocument::fromJson(body).object().toVariantMap());

    for (const FieldCase &field : kFields) {
        SCOPED_TRACE(field.key);
        EXPECT_EQ(received.*field.member, sent.*field.member);
    }
}

// Each case changes one field of an address that is otherwise valid, so the result hangs on that
// field alone.
TEST(AddressValidity, RequiresEveryFieldButStreet2AndPhone)
{
    struct Case {
        const char *name;
        Member member;
        std::optional<QString> value;
        bool valid;
    };
    const Case cases[] = {
        {"street2 nil", &KTAddress::street2, std::nullopt, true},
        {"phone empty", &KTAddress::phone, QString(), true},
        {"first name nil", &KTAddress::firstName, std::nullopt, false},
        {"last name empty", &KTAddress::lastName, QString(), false},
        {"street nil", &KTAddress::street, std::nullopt, false},
        {"city empty", &KTAddress::city, QString(), false},
        {"province nil", &KTAddress::province, std::nullopt, false},
        {"postal code empty", &KTAddress::postalCode, QString(), false},
        // Only the length counts: blanks are text.
        {"city blanks", &KTAddress::city, QStringLiteral("   "), true},
    };
    EXPECT_TRUE(filledAddress().isValid());
    EXPECT_FALSE(KTAddress().isValid());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KTAddress address = filledAddress();
        address.*c.member = c.value;
        EXPECT_EQ(address.isValid(), c.valid);
    }
}

TEST(AddressArchive, RoundTripKeepsTextsAndTellsNilFromEmpty)
{
    KTAddress address = filledAddress();
    // An empty text and no text compare as unequal optionals, so the loop below fails if the
    // archive merges the two.
    address.street2 = QString();
    address.phone.reset();

    const auto restored = KTAddress::fromArchive(address.archivedData());

    ASSERT_NE(restored, nullptr);
    for (const FieldCase &field : kFields) {
        SCOPED_TRACE(field.key);
        EXPECT_EQ((*restored).*field.member, address.*field.member);
    }
}
