/*
 * Plays the provider's side of an authorization code flow with PKCE. authorize checks a request
 * and issues a code tied to its redirect address and challenge, exchange spends that code for a
 * token, and accountOfToken turns the token into an account. The consent set beforehand decides
 * what authorize answers, and its refusal flag is copied into the code's grant and from there to
 * the token, so a later change of consent does not affect what has been issued. The mutex guards
 * the consent, the codes and the tokens; request parameters are read before it is taken.
 */
#include "OAuthProvider.h"

#include "Json.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>

#include <array>
#include <limits>

namespace devserver {
namespace {
constexpr int tokenLifetimeSeconds = 3600;
const QString accountEmail = QStringLiteral("provider-user@oauth.test");

// Eight 32-bit words from the system's generator make 32 bytes, or 64 hexadecimal characters,
// which need no escaping in a URL.
QString randomText()
{
    std::array<quint32, 8> words{};
    QRandomGenerator::system()->fillRange(words.data(), qsizetype(words.size()));
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(words.data()), sizeof words).toHex());
}

// A repeated parameter is treated like a missing one, so "state=a&state=b" yields nothing and no
// choice between the two is made.
std::optional<QString> single(const std::multimap<std::string, std::string> &parameters, const char *name)
{
    if (parameters.count(name) != 1)
        return std::nullopt;
    return fromUtf8(parameters.find(name)->second);
}

// RFC 7636: 43 to 128 unreserved characters.
bool isVerifierShaped(const QString &text)
{
    static const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9._~-]{43,128}$"));
    return shape.match(text).hasMatch();
}

// An S256 challenge: a SHA-256 digest in base64url without padding.
bool isChallengeShaped(const QString &text)
{
    // A digest of 32 bytes is 256 bits; at 6 bits per character that takes 43 characters once the
    // padding is left off.
    static const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9_-]{43}$"));
    return shape.match(text).hasMatch();
}

// Starts with '?' and so relies on an address without a query, which isAcceptedRedirect ensures.
// Values are percent-encoded and names are not: a state of "x y" is appended as state=x%20y.
std::string withParameters(const QString &redirectUri, const std::initializer_list<std::pair<const char *, QString>> &parameters)
{
    QByteArray location = redirectUri.toUtf8();
    char separator = '?';
    for (const auto &[name, value] : parameters) {
        location += separator + QByteArray(name) + '=' + QUrl::toPercentEncoding(value);
        separator = '&';
    }
    return location.toStdString();
}

OAuthProvider::TokenReply tokenError(const char *error)
{
    return {400, QJsonObject{{QStringLiteral("error"), QLatin1String(error)}}};
}
}

bool OAuthProvider::isAcceptedRedirect(const QString &uri)
{
    if (uri == QLatin1String("savorlane://oauth/callback"))
        return true;
    const QUrl url(uri, QUrl::StrictMode);
    // port() is -1 when the address names none, so a port must be given. The last comparison
    // rebuilds the address from its port and demands the same text, which refuses spellings QUrl
    // normalises, such as an upper-case "HTTP".
    return url.isValid() && url.scheme() == QLatin1String("http") && url.host() == QLatin1String("127.0.0.1")
           && url.port() > 0 && url.userInfo().isEmpty() && url.path() == QLatin1String("/oauth/callback")
           && !url.hasQuery() && !url.hasFragment()
           && uri == QStringLiteral("http://127.0.0.1:%1/oauth/callback").arg(url.port());
}

QString OAuthProvider::challengeOf(const QString &verifier)
{
    return QString::fromLatin1(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

OAuthProvider::Authorization OAuthProvider::authorize(const std::multimap<std::string, std::string> &query)
{
    // Client and redirect address are settled first because every later failure is reported by
    // redirecting to that address.
    const auto client = single(query, "client_id");
    const auto redirect = single(query, "redirect_uri");
    if (!client || *client != clientId)
        return {std::nullopt, QStringLiteral("The application is not known here.")};
    if (!redirect || !isAcceptedRedirect(*redirect))
        return {std::nullopt, QStringLiteral("The redirect address is not accepted for this application.")};

    // A missing state becomes empty text so that error redirects can be built at once; the check
    // further down then refuses it as an invalid request.
    const QString state = single(query, "state").value_or(QString());
    if (single(query, "response_type") != QStringLiteral("code"))
        return {withParameters(*redirect, {{"error", QStringLiteral("unsupported_response_type")}, {"state", state}}), {}};
    const auto challenge = single(query, "code_challenge");
    if (state.isEmpty() || single(query, "code_challenge_method") != QStringLiteral("S256") || !challenge
        || !isChallengeShaped(*challenge))
        return {withParameters(*redirect, {{"error", QStringLiteral("invalid_request")}, {"state", state}}), {}};

    const std::lock_guard lock(mutex_);
    switch (consent_.answer) {
    case Answer::Deny:
        return {withParameters(*redirect, {{"error", QStringLiteral("access_denied")}, {"state", state}}), {}};
    case Answer::Error:
        return {withParameters(*redirect, {{"error", consent_.error},
                                           {"error_description", consent_.description},
                                           {"state", state}}),
                {}};
    case Answer::Approve:
        break;
    }
    const auto now = std::chrono::steady_clock::now();
    // Issuing a code also sweeps out the expired ones, so codes nobody exchanged do not pile up.
    // exchange tests the expiry again, since a code can run out after the last sweep.
    std::erase_if(codes_, [now](const auto &entry) { return entry.second.expires <= now; });
    const QString code = randomText();
    // The grant keeps what exchange must compare later. With a lifetime of 0 the expiry equals
    // now, and as exchange treats an equal time as expired, such a code cannot be redeemed.
    codes_[code] = {*redirect, *challenge, now + consent_.codeLifetime, consent_.refuseAtLogin};
    return {withParameters(*redirect, {{"code", code}, {"state", state}}), {}};
}

OAuthProvider::TokenReply OAuthProvider::exchange(const std::multimap<std::string, std::string> &form)
{
    if (single(form, "grant_type") != QStringLiteral("authorization_code"))
        return tokenError("unsupported_grant_type");
    const auto code = single(form, "code");
    const auto redirect = single(form, "redirect_uri");
    const auto client = single(form, "client_id");
    const auto verifier = single(form, "code_verifier");
    // A request lacking one of these parameters returns before the lookup, so it does not use up
    // the code.
    if (!code || !redirect || !client || !verifier)
        return tokenError("invalid_request");

    const std::lock_guard lock(mutex_);
    const auto found = codes_.find(*code);
    if (found == codes_.end())
        return tokenError("invalid_grant");
    // A code is spent by any attempt, so a guessed verifier gets one try.
    const Grant grant = found->second;
    // The grant was copied above because erasing the entry invalidates found.
    codes_.erase(found);
    // An expired code, another client, another redirect address and a wrong verifier share one
    // error, so the answer does not tell which check failed.
    if (grant.expires <= std::chrono::steady_clock::now() || *client != clientId || *redirect != grant.redirectUri
        || !isVerifierShaped(*verifier) || challengeOf(*verifier) != grant.challenge)
        return tokenError("invalid_grant");

    const QString token = randomText();
    // The flag is inverted here: the map stores whether login accepts the token. A token meant to
    // be refused is still issued with status 200 and fails only when accountOfToken is asked about
    // it.
    tokens_[token] = !grant.refuseAtLogin;
    return {200, QJsonObject{{QStringLiteral("access_token"), token},
                             {QStringLiteral("token_type"), QStringLiteral("bearer")},
                             {QStringLiteral("expires_in"), tokenLifetimeSeconds}}};
}

std::optional<ApiError> OAuthProvider::setConsent(const QJsonObject &object)
{
    // Fills a local value and stores it at the end, so a rejected field leaves the previous
    // consent in force. Keys left out fall back to their defaults and do not keep earlier
    // settings.
    Consent consent;
    const QString answer = object.value(QStringLiteral("consent")).toString(QStringLiteral("approve"));
    if (answer == QLatin1String("deny"))
        consent.answer = Answer::Deny;
    else if (answer == QLatin1String("error"))
        consent.answer = Answer::Error;
    else if (answer != QLatin1String("approve"))
        return validationError(QStringLiteral("consent"), QStringLiteral("\"consent\" is approve, deny or error."));
    consent.error = object.value(QStringLiteral("error")).toString(QStringLiteral("server_error"));
    consent.description = object.value(QStringLiteral("error_description")).toString();
    const QJsonValue lifetime = object.value(QStringLiteral("code_lifetime_ms"));
    if (!lifetime.isUndefined()) {
        // As toInteger() gives 0 for a fraction, 1.5 is refused by the comparison. 0 is allowed
        // and makes codes that have expired on arrival, which lets a test reach that case without
        // waiting.
        if (!lifetime.isDouble() || lifetime.toDouble() != double(lifetime.toInteger()) || lifetime.toInteger() < 0
            || lifetime.toInteger() > std::numeric_limits<qint32>::max())
            return validationError(QStringLiteral("code_lifetime_ms"), QStringLiteral("\"code_lifetime_ms\" must be a whole number in range."));
        consent.codeLifetime = std::chrono::milliseconds(lifetime.toInteger());
    }
    consent.refuseAtLogin = object.value(QStringLiteral("refuse_at_login")).toBool(false);
    const std::lock_guard lock(mutex_);
    consent_ = consent;
    return std::nullopt;
}

// Affects later authorizations only; codes and tokens already issued keep the flag they were
// given.
void OAuthProvider::resetConsent()
{
    const std::lock_guard lock(mutex_);
    consent_ = Consent{};
}

std::optional<QString> OAuthProvider::accountOfToken(const QString &token) const
{
    const std::lock_guard lock(mutex_);
    const auto found = tokens_.find(token);
    // An unknown token and one marked for refusal give the same empty result; accepted tokens all
    // sign in as the one fixed account.
    if (found == tokens_.end() || !found->second)
        return std::nullopt;
    return accountEmail;
}
}
