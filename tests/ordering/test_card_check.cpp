// The card checks made before an order is sent: number length and checksum, expiry month,
// and the last four digits kept for display.
#include "ordering/KTCardCheck.h"

#include <gtest/gtest.h>

TEST(CardCheck, NumbersNeedThirteenToNineteenDigitsAndTheChecksum)
{
    const std::pair<const char *, bool> cases[] = {
        {"4242424242424242", true},
        {"4222222222222", true},         // 13 digits
        {"4000000000000000006", true},   // 19 digits
        {"424242424242", false},         // 12 digits, checksum good
        {"40000000000000000002", false}, // 20 digits, checksum good
        {"4242424242424241", false},     // one digit off
        {"4242424242424224", false},     // two digits swapped
        {"4242 4242 4242 4242", false},  // the form gives digits only
        {"", false},
        {"42424242424242a2", false},
    };
    for (const auto &[number, valid] : cases)
        EXPECT_EQ(KTCardCheck::luhnValid(QString::fromLatin1(number)), valid) << number;
}

TEST(CardCheck, ExpiryIsARealMonthNotYetOver)
{
    const QDate today(2026, 12, 14);
    const std::pair<const char *, bool> cases[] = {
        {"12/26", true},  // good to the end of this month
        {"11/26", false}, // last month
        {"01/27", true},
        {"12/25", false},
        {"13/27", false},
        {"00/27", false},
        {"1/27", false},
        {"01/2027", false},
        {"01-27", false},
        {"", false},
    };
    for (const auto &[expiry, valid] : cases)
        EXPECT_EQ(KTCardCheck::expiryValid(QString::fromLatin1(expiry), today), valid) << expiry;
    EXPECT_TRUE(KTCardCheck::expiryValid(QStringLiteral("01/27"), QDate(2027, 1, 31))) << "its last day";
}

TEST(CardCheck, LastFourOnlyWhenTheNumberIsLonger)
{
    const std::pair<const char *, const char *> cases[] = {
        {"4242424242424242", "4242"}, {"12345", "2345"}, {"1234", ""}, {"12", ""}, {"", ""}};
    for (const auto &[number, shown] : cases)
        EXPECT_EQ(KTCardCheck::lastFour(QString::fromLatin1(number)), QString::fromLatin1(shown)) << number;
}
