#pragma once

#include "Replies.h"

#include <QJsonObject>
#include <QString>

#include <functional>
#include <map>
#include <mutex>
#include <optional>

// The service's accounts and sessions, kept in memory for the life of the process.
// Safe to use from any thread.
namespace devserver {
struct AccountResult {
    std::optional<ApiError> error;
    QJsonObject user;  // the user dictionary, with its "uuid" and without the password
    QString session;   // the session opened, when one was
};

class Accounts {
public:
    // The account e-mail an access token of the service's identity provider signs in as.
    using ProviderToken = std::function<std::optional<QString>(const QString &token)>;
    explicit Accounts(ProviderToken providerToken = {});

    // A new account from a user dictionary ("email", "password", "postal_code", addresses),
    // signed in.
    AccountResult registerUser(const QJsonObject &user);
    // Signs in with {"email", "password"}, or {"facebook_token"} for tokens starting with
    // "fb-test-" (the account "<token>@facebook.test", made on first use) and for the tokens
    // the identity provider issued.
    AccountResult login(const QJsonObject &credentials);
    bool endSession(const QString &session);
    // The uuid of the user a session belongs to.
    std::optional<QString> userOfSession(const QString &session) const;
    // Changes the account `uuid` from `changes`; the session must be that user's.
    AccountResult updateUser(const QString &session, const QString &uuid, const QJsonObject &changes);

private:
    struct Account {
        QJsonObject user;
        QString password;
    };
    std::optional<ApiError> checkEmail(const QJsonValue &email, const QString &ownerUuid) const;
    QString openSession(const QString &uuid);
    std::optional<QString> accountOfToken(const QString &token) const;

    const ProviderToken providerToken_;
    mutable std::mutex mutex_;
    std::map<QString, Account> accounts_;      // by user uuid
    std::map<QString, QString> uuidsByEmail_;  // by e-mail in lower case
    std::map<QString, QString> sessions_;      // session -> user uuid
};
}
