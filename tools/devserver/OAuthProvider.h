#pragma once

#include "Replies.h"

#include <QJsonObject>
#include <QString>

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>

// The service's own identity provider for the app's social sign-in: authorization codes with
// PKCE (S256 only), single use and short-lived, exchanged for access tokens that /api/login
// accepts. What the person "answers" at the consent page is set by a test control. Safe to
// use from any thread.
namespace devserver {
class OAuthProvider {
public:
    static inline const QString clientId = QStringLiteral("savorlane-app");

    // The answer to an authorization request: a redirect, or a page for a request that names
    // no acceptable client or redirect address (never redirected, so nobody is phished).
    struct Authorization {
        std::optional<std::string> location;
        QString problem;
    };
    // `query` holds the request's parameters, decoded.
    Authorization authorize(const std::multimap<std::string, std::string> &query);

    // The token endpoint's answer: its status and JSON body.
    struct TokenReply {
        int status = 400;
        QJsonObject body;
    };
    TokenReply exchange(const std::multimap<std::string, std::string> &form);

    // {"consent": "approve" | "deny" | "error", "error", "error_description", "code_lifetime_ms",
    // "refuse_at_login"}: what the following authorizations answer; absent keys take their
    // defaults (approve, 60 s, tokens accepted).
    std::optional<ApiError> setConsent(const QJsonObject &consent);
    void resetConsent();

    // The account e-mail an issued access token signs in as; nothing for a token this
    // provider did not issue, or issued while tokens were to be refused.
    std::optional<QString> accountOfToken(const QString &token) const;

    // Whether `uri` may receive codes: the loopback listener on any port, or the app's scheme.
    static bool isAcceptedRedirect(const QString &uri);
    // base64url(SHA-256(verifier)) without padding.
    static QString challengeOf(const QString &verifier);

private:
    enum class Answer { Approve, Deny, Error };
    struct Consent {
        Answer answer = Answer::Approve;
        QString error;
        QString description;
        std::chrono::milliseconds codeLifetime{60000};
        bool refuseAtLogin = false;
    };
    struct Grant {
        QString redirectUri;
        QString challenge;
        std::chrono::steady_clock::time_point expires;
        bool refuseAtLogin = false;
    };

    mutable std::mutex mutex_;
    Consent consent_;
    std::map<QString, Grant> codes_;
    std::map<QString, bool> tokens_;  // token -> accepted at /api/login
};
}
