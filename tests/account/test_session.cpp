/*
 * Tests when a session counts as logged in, what a reset keeps, what the archives restore, and
 * when setting a user writes to the stored defaults. The earlier tests build their own sessions
 * and fill the user in place, which keeps the data manager out. SessionSave initializes the data
 * manager first, works on its shared session, and reads the stored copy back to compare it with
 * the object in memory.
 */
#include "account/KTSession.h"
#include "core/KTDataManager.h"
#include "platform/KTKeyedArchive.h"
#include "platform/KTUserDefaults.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <functional>

namespace {
// The archive test searches raw bytes for this text, so it has to be one that would not turn up
// there by chance.
const QString kSessionId = QStringLiteral("sess-7f3a9c1e-bearer");

std::shared_ptr<KTUser> signedInUser()
{
    auto user = std::make_shared<KTUser>();
    user->uuid = QStringLiteral("user-uuid-1");
    user->email = QStringLiteral("ada@example.org");
    user->password = QStringLiteral("pw-hunter2");
    user->postalCode = QStringLiteral("K1A 0B1");
    user->billing()->street = QStringLiteral("1 Billing Rd");
    user->shipping()->street = QStringLiteral("2 Shipping Ln");
    return user;
}

// Looks at the same six values that signedInUser sets, so the two must be extended together. A
// present but empty text counts as filled.
bool isEmptyUser(const KTUser &user)
{
    return !user.uuid && !user.email && !user.password && !user.postalCode && !user.billing()->street
           && !user.shipping()->street;
}

// Gives a marker text when no session can be restored, because no value already means a stored
// session whose user has no email.
std::optional<QString> storedSessionEmail()
{
    const auto session = KTSession::fromArchive(KTDataManager::defaults().dataForKey(KTDataManager::kSessionKey));
    if (!session)
        return QStringLiteral("<no stored session>");
    return session->user()->email;
}
}

// Runs through the four combinations of the two values; either one alone is not enough.
TEST(Session, IsLoggedInOnlyWithAnIdentifierAndAUserUuid)
{
    struct Case {
        std::optional<QString> id, uuid;
        bool loggedIn;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, false},
        {kSessionId, std::nullopt, false},
        {std::nullopt, QStringLiteral("user-uuid-1"), false},
        {kSessionId, QStringLiteral("user-uuid-1"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "id " << c.id.has_value() << ", uuid " << c.uuid.has_value());
        KTSession session;
        session.ID = c.id;
        session.user()->uuid = c.uuid;
        EXPECT_EQ(session.isLoggedIn(), c.loggedIn);
    }
}

TEST(Session, ResetKeepsOnlyTheEmail)
{
    KTSession session;
    session.ID = kSessionId;
    // Filled in place: setUser would involve the data manager.
    *session.user() = *signedInUser();
    // Holding the old user keeps it alive, so the new one cannot land at the same address and the
    // comparison below stays meaningful.
    const auto before = session.user();

    session.reset();

    EXPECT_EQ(session.ID, std::nullopt);
    EXPECT_FALSE(session.isLoggedIn());
    ASSERT_NE(session.user(), nullptr);
    EXPECT_NE(session.user(), before);
    EXPECT_EQ(session.user()->email, QStringLiteral("ada@example.org"));
    // With the one kept value removed, the helper can show that nothing else survived the reset.
    session.user()->email.reset();
    EXPECT_TRUE(isEmptyUser(*session.user()));
}

TEST(SessionArchive, KeepsTheUserThreeLevelsDeepButNeverTheIdentifier)
{
    KTSession session;
    session.ID = kSessionId;
    *session.user() = *signedInUser();

    const QByteArray data = session.archivedData();
    const auto restored = KTSession::fromArchive(data);

    // The bytes are searched as well, because an identifier that was written but not read back
    // would pass the check on ID alone.
    EXPECT_FALSE(data.contains(kSessionId.toUtf8()));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->ID, std::nullopt);
    EXPECT_EQ(restored->user()->uuid, QStringLiteral("user-uuid-1"));
    EXPECT_EQ(restored->user()->email, QStringLiteral("ada@example.org"));
    // The password is dropped on the way, though the user had one when it was archived.
    EXPECT_EQ(restored->user()->password, std::nullopt);
    EXPECT_EQ(restored->user()->billing()->street, QStringLiteral("1 Billing Rd"));
    EXPECT_EQ(restored->user()->shipping()->street, QStringLiteral("2 Shipping Ln"));
}

TEST(SessionArchive, MissingOrDamagedUserLeavesANewEmptyUser)
{
    const QByteArray user = signedInUser()->archivedData();
    struct Case {
        const char *name;
        std::optional<QByteArray> user;
    };
    // The last case is a well-formed archive, but of another class, and must be turned down just
    // like damaged bytes.
    const Case cases[] = {
        {"absent", std::nullopt},
        {"truncated", user.left(user.size() / 2)},
        {"garbage", QByteArrayLiteral("\xa1\x61x")},
        {"archive of an address", KTAddress().archivedData()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Written by hand so that only the user entry is absent or bad while the outer archive
        // stays sound; the session itself must still restore.
        KTKeyedArchiver archiver(QStringLiteral("KTSession"));
        if (c.user)
            archiver.encodeData(QStringLiteral("user"), *c.user);

        const auto restored = KTSession::fromArchive(archiver.encodedData());

        ASSERT_NE(restored, nullptr);
        ASSERT_NE(restored->user(), nullptr);
        EXPECT_TRUE(isEmptyUser(*restored->user()));
    }
}

// Every record restores from disk; whatever the disk holds, a bad archive gives nothing.
TEST(RecordArchives, DamagedTruncatedOrForeignDataGivesNothing)
{
    KTSession session;
    *session.user() = *signedInUser();
    // Hides the record type behind a function, so one loop can serve three classes.
    struct Kind {
        const char *name;
        QByteArray valid;
        std::function<bool(const QByteArray &)> restores;
    };
    const Kind kinds[] = {
        {"address", session.user()->billing()->archivedData(),
         [](const QByteArray &data) { return KTAddress::fromArchive(data) != nullptr; }},
        {"user", session.user()->archivedData(),
         [](const QByteArray &data) { return KTUser::fromArchive(data) != nullptr; }},
        {"session", session.archivedData(),
         [](const QByteArray &data) { return KTSession::fromArchive(data) != nullptr; }},
    };
    // The fixed seed repeats the same noise on each run, so a failure can be reproduced.
    QRandomGenerator random(20240611);
    for (const Kind &kind : kinds) {
        SCOPED_TRACE(kind.name);
        // Without this, a reader that refused everything would pass the checks that follow.
        ASSERT_TRUE(kind.restores(kind.valid));
        // Cuts at each length from empty to one byte short of the whole.
        for (qsizetype length = 0; length < kind.valid.size(); ++length)
            EXPECT_FALSE(kind.restores(kind.valid.left(length))) << "cut at " << length;
        // Bytes left over after a complete archive also make it invalid.
        EXPECT_FALSE(kind.restores(kind.valid + '\0'));
        EXPECT_FALSE(kind.restores(KTKeyedArchiver(QStringLiteral("KTRecipe")).encodedData()));
        for (int round = 0; round < 20; ++round) {
            // The size runs from 1 to 256, and the loop overwrites each uninitialized byte.
            QByteArray noise(1 + random.bounded(256), Qt::Uninitialized);
            for (char &byte : noise)
                byte = char(random.bounded(256));
            EXPECT_FALSE(kind.restores(noise));
        }
    }
    // Each record refuses the archives of the others.
    EXPECT_FALSE(kinds[0].restores(kinds[1].valid));
    EXPECT_FALSE(kinds[1].restores(kinds[2].valid));
    EXPECT_FALSE(kinds[2].restores(kinds[0].valid));
}

// The shared session is fetched only after SetUp has initialized the data manager.
class SessionSave : public testing::Test
{
protected:
    void SetUp() override { KTDataManager::initialize(); }
};

TEST_F(SessionSave, SettingADifferentUserStoresTheSession)
{
    const auto session = KTDataManager::session();
    auto first = std::make_shared<KTUser>();
    first->email = QStringLiteral("first@example.org");

    session->setUser(first);
    EXPECT_EQ(session->user(), first);
    EXPECT_EQ(storedSessionEmail(), QStringLiteral("first@example.org"));

    // The same object again is no change, so nothing is written.
    first->email = QStringLiteral("edited@example.org");
    // The edited email acts as a probe: had this call written, the stored copy would show the new
    // text.
    session->setUser(first);
    EXPECT_EQ(storedSessionEmail(), QStringLiteral("first@example.org"));

    session->setUser(nullptr);
    ASSERT_NE(session->user(), nullptr);
    EXPECT_NE(session->user(), first);
    EXPECT_TRUE(isEmptyUser(*session->user()));
    // No value here means that a session was stored with an empty user; a failed restore would
    // give the marker text.
    EXPECT_EQ(storedSessionEmail(), std::nullopt);
}
