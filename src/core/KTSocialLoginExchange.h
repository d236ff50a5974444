#pragma once

#include <QString>

class QNetworkReply;

// The parts of the social sign-in that talk to the provider's token endpoint, and the rule for
// text that came from the provider through an address.
namespace KTSocialLoginExchange {
// POSTs the code with its verifier to <provider>/token over the app's network stack.
QNetworkReply *requestToken(const QString &code, const QString &verifier, const QString &redirectUri);

struct TokenAnswer {
    QString token;              // set on success
    bool invalidGrant = false;  // the code was refused: replayed, expired, not ours
    QString problem;            // for the log: the kind of failure, never a secret
};
TokenAnswer readTokenAnswer(QNetworkReply &reply);

// The provider's explanation as it may be shown: one line of plain text, at most 300 characters.
QString plainMessage(const QString &description);
}
