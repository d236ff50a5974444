/*
 * Pairs a session identifier with a user, putting an empty user wherever there would be none. The
 * archive carries only the user, so a restored session has no ID until the session store sets it.
 * Replacing the user saves through that store, while reset leaves saving to the caller.
 */
#include "KTSession.h"

#include "KTSessionStore.h"
#include "platform/KTKeyedArchive.h"

namespace {
const QString kArchiveClass = QStringLiteral("KTSession");
const QString kUserKey = QStringLiteral("user");
}

KTSession::KTSession()
    : account(std::make_shared<KTUser>())
{
}

void KTSession::setUser(std::shared_ptr<KTUser> user)
{
    if (user == account)
        return;
    account = user ? std::move(user) : std::make_shared<KTUser>();
    KTSessionStore::save();
}

bool KTSession::isLoggedIn() const
{
    return ID && account && account->uuid;
}

void KTSession::reset()
{
    const std::optional<QString> email = account->email;
    ID.reset();
    account = std::make_shared<KTUser>();
    account->email = email;
}

QByteArray KTSession::archivedData() const
{
    KTKeyedArchiver archiver(kArchiveClass);
    archiver.encodeData(kUserKey, account->archivedData());
    return archiver.encodedData();
}

std::shared_ptr<KTSession> KTSession::fromArchive(const QByteArray &data)
{
    const auto unarchiver = KTKeyedUnarchiver::open(data, kArchiveClass);
    if (!unarchiver)
        return nullptr;
    auto session = std::make_shared<KTSession>();
    const auto userData = unarchiver->decodeData(kUserKey);
    if (!userData)
        return session;
    // Assigned directly, not through setUser: that would save, and the session store calls this
    // while its own static instance is still being built, which must not be re-entered.
    if (auto user = KTUser::fromArchive(*userData))
        session->account = std::move(user);
    return session;
}
