#pragma once

#include <QString>

#include <memory>

class KTSession;

// The device's session record: restored from the settings and the secret store on first use,
// saved again after every change. Main thread only.
class KTSessionStore
{
public:
    // The settings key of the session archive.
    static const QString kSessionKey;

    static std::shared_ptr<KTSession> session();
    // Writes the archive to the settings and the identifier to the secret store.
    static void save();
    static bool isLoggedIn();
};
