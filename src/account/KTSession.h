#pragma once

#include "KTUser.h"

// The server session: its identifier and the user it belongs to.
class KTSession
{
public:
    KTSession();

    std::optional<QString> ID;

    // Never null.
    std::shared_ptr<KTUser> user() const { return account; }
    // A different user replaces the current one and the session is saved.
    void setUser(std::shared_ptr<KTUser> user);

    bool isLoggedIn() const;
    // Signs out, keeping only the user's e-mail for the next sign-in form.
    void reset();

    // The archive holds the user but never the identifier: that is a bearer credential and
    // is kept in the secret store by the data manager.
    QByteArray archivedData() const;
    static std::shared_ptr<KTSession> fromArchive(const QByteArray &data);

private:
    std::shared_ptr<KTUser> account;
};
