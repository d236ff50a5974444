/*
 * Keeps one process-wide session, built on first use and handed out as the same shared object. Its
 * record is split: the user archive goes to the settings, the identifier to the secret store.
 * Changes to the session stay in memory until save is called.
 */
#include "KTSessionStore.h"

#include "KTSession.h"
#include "platform/KTLogging.h"
#include "platform/KTSecretStore.h"
#include "platform/KTUserDefaults.h"

const QString KTSessionStore::kSessionKey = QStringLiteral("session");

namespace {
const QString kSessionIdSecret = QStringLiteral("session-id");

// A damaged or missing archive gives a signed-out session; the identifier, a bearer
// credential, only ever lives in the secret store.
std::shared_ptr<KTSession> restore(KTUserDefaults &store, KTSecretStore &secrets)
{
    const QByteArray archive = store.dataForKey(KTSessionStore::kSessionKey);
    auto session = archive.isEmpty() ? nullptr : KTSession::fromArchive(archive);
    if (!session) {
        // An absent key is an ordinary first run and logs nothing; a key that holds empty or
        // unreadable data is reported.
        if (!archive.isEmpty() || store.contains(KTSessionStore::kSessionKey))
            qCWarning(lcData) << "stored session is unreadable; starting signed out";
        return std::make_shared<KTSession>();
    }
    session->ID = secrets.read(kSessionIdSecret);
    return session;
}

struct StoredSession {
    // Must stay declared before session, whose initializer reads through it: members are
    // initialized in declaration order.
    KTSecretStore secrets;
    std::shared_ptr<KTSession> session = restore(KTUserDefaults::standard(), secrets);
};

StoredSession &stored()
{
    static StoredSession instance;
    return instance;
}
}

std::shared_ptr<KTSession> KTSessionStore::session()
{
    return stored().session;
}

void KTSessionStore::save()
{
    StoredSession &self = stored();
    const auto &id = self.session->ID;
    // After a reset there is no ID, so saving also deletes the old secret; otherwise the next
    // restore would bring it back.
    if (id)
        self.secrets.write(kSessionIdSecret, *id);
    else
        self.secrets.remove(kSessionIdSecret);
    KTUserDefaults::standard().setObject(kSessionKey, self.session->archivedData());
}

bool KTSessionStore::isLoggedIn()
{
    return session()->isLoggedIn();
}
