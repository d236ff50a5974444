/*
 * Registers users, signs them in by password or Facebook token, and lets a signed-in user change
 * the account. Three maps carry the state: accounts by uuid, uuids by e-mail and sessions pointing
 * at uuids, so a request goes from session or e-mail to uuid to account. The public methods that
 * touch the maps hold the mutex for their whole run, while the private helpers take no lock and
 * rely on the caller having it. A refused registration, sign-in or update comes back as the error
 * in AccountResult.
 */
#include "Accounts.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUuid>

#include <array>

namespace devserver {
namespace {
const QString emailKey = QStringLiteral("email");
const QString passwordKey = QStringLiteral("password");
const QString uuidKey = QStringLiteral("uuid");
// Counted in UTF-16 units, as QString::size() does. The refusal text in checkPassword spells the
// number out, so change both together.
constexpr qsizetype minimumPasswordLength = 6;

ApiError authenticationError(const QString &message)
{
    return {401, QStringLiteral("AuthenticationError"), message};
}

std::optional<ApiError> checkPassword(const QJsonValue &password)
{
    if (password.isString() && password.toString().size() >= minimumPasswordLength)
        return std::nullopt;
    return validationError(passwordKey, QStringLiteral("The password must have at least 6 characters."));
}

// Works on its own copy, so registerUser can still read the password from the object it was given.
QJsonObject withoutPassword(QJsonObject user)
{
    user.remove(passwordKey);
    return user;
}

AccountResult refused(const ApiError &error)
{
    AccountResult result;
    result.error = error;
    return result;
}

AccountResult accepted(const QJsonObject &user, const QString &session = {})
{
    AccountResult result;
    result.user = user;
    result.session = session;
    return result;
}

// Six 32-bit words from the system generator make 24 bytes, written as 48 hex digits.
QString randomIdentifier()
{
    std::array<quint32, 6> words{};
    QRandomGenerator::system()->fillRange(words.data(), qsizetype(words.size()));
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(words.data()), sizeof words).toHex());
}
}

Accounts::Accounts(ProviderToken providerToken)
    : providerToken_(std::move(providerToken))
{
}

std::optional<QString> Accounts::accountOfToken(const QString &token) const
{
    if (token.startsWith(QLatin1String("fb-test-")))
        return token.toLower() + QStringLiteral("@facebook.test");
    return providerToken_ ? providerToken_(token) : std::nullopt;
}

// ownerUuid is the account that may already hold the address. Registration passes an empty one,
// which equals no stored uuid, so a taken address is refused with 409; an update passes its own
// uuid and may send its current address again.
std::optional<ApiError> Accounts::checkEmail(const QJsonValue &email, const QString &ownerUuid) const
{
    static const QRegularExpression shape(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    if (!email.isString() || !shape.match(email.toString()).hasMatch())
        return validationError(emailKey, QStringLiteral("The e-mail address is not valid."));
    const auto owner = uuidsByEmail_.find(email.toString().toLower());
    if (owner != uuidsByEmail_.end() && owner->second != ownerUuid)
        return ApiError{409, QStringLiteral("ValidationIndexError"),
                        QStringLiteral("An account with this e-mail address exists."), email, emailKey};
    return std::nullopt;
}

QString Accounts::openSession(const QString &uuid)
{
    const QString session = randomIdentifier();
    sessions_[session] = uuid;
    return session;
}

AccountResult Accounts::registerUser(const QJsonObject &user)
{
    const std::lock_guard lock(mutex_);
    if (auto error = checkEmail(user.value(emailKey), {}))
        return refused(*error);
    if (auto error = checkPassword(user.value(passwordKey)))
        return refused(*error);
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QJsonObject stored = withoutPassword(user);
    // Inserted after the copy, so it replaces a uuid the client may have sent.
    stored.insert(uuidKey, uuid);
    accounts_[uuid] = {stored, user.value(passwordKey).toString()};
    uuidsByEmail_[stored.value(emailKey).toString().toLower()] = uuid;
    return accepted(stored, openSession(uuid));
}

AccountResult Accounts::login(const QJsonObject &credentials)
{
    const std::lock_guard lock(mutex_);
    const QString token = credentials.value(QStringLiteral("facebook_token")).toString();
    if (!token.isEmpty()) {
        const auto account = accountOfToken(token);
        if (!account)
            return refused(authenticationError(QStringLiteral("The Facebook token was refused.")));
        const QString email = *account;
        // Only an address not yet in the map gets a new account; otherwise the token signs in to
        // the account already there.
        if (!uuidsByEmail_.contains(email)) {
            const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
            accounts_[uuid] = {QJsonObject{{uuidKey, uuid}, {emailKey, email}}, QString()};
            uuidsByEmail_[email] = uuid;
        }
        const QString uuid = uuidsByEmail_[email];
        return accepted(accounts_[uuid].user, openSession(uuid));
    }
    // An unknown address and a wrong password get the same answer, so the reply does not tell
    // which it was.
    const auto owner = uuidsByEmail_.find(credentials.value(emailKey).toString().toLower());
    const QString password = credentials.value(passwordKey).toString();
    // Accounts made through Facebook have no password, so an empty one never signs in.
    if (owner == uuidsByEmail_.end() || password.isEmpty() || accounts_[owner->second].password != password)
        return refused(authenticationError(QStringLiteral("The e-mail address or the password is wrong.")));
    return accepted(accounts_[owner->second].user, openSession(owner->second));
}

bool Accounts::endSession(const QString &session)
{
    const std::lock_guard lock(mutex_);
    return sessions_.erase(session) > 0;
}

std::optional<QString> Accounts::userOfSession(const QString &session) const
{
    const std::lock_guard lock(mutex_);
    const auto found = sessions_.find(session);
    if (found == sessions_.end())
        return std::nullopt;
    return found->second;
}

AccountResult Accounts::updateUser(const QString &session, const QString &uuid, const QJsonObject &changes)
{
    const std::lock_guard lock(mutex_);
    const auto owner = sessions_.find(session);
    if (owner == sessions_.end())
        return refused(authenticationError(QStringLiteral("Sign in first.")));
    if (owner->second != uuid)
        return refused(authenticationError(QStringLiteral("This session belongs to another user.")));
    Account &account = accounts_[uuid];
    // Both checks run before the account is first written, so a refusal leaves it as it was.
    if (changes.contains(emailKey)) {
        if (auto error = checkEmail(changes.value(emailKey), uuid))
            return refused(*error);
    }
    if (changes.contains(passwordKey)) {
        if (auto error = checkPassword(changes.value(passwordKey)))
            return refused(*error);
        account.password = changes.value(passwordKey).toString();
    }
    uuidsByEmail_.erase(account.user.value(emailKey).toString().toLower());
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        // The uuid is the key the maps share and must not change. The password is kept outside the
        // user object, which is what callers get back.
        if (it.key() != uuidKey && it.key() != passwordKey)
            account.user.insert(it.key(), it.value());
    }
    uuidsByEmail_[account.user.value(emailKey).toString().toLower()] = uuid;
    return accepted(account.user);
}
}
