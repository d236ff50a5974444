/*
 * Signs a customer up, in or out and answers account questions, printing the result as JSON. Apart
 * from whoami, which reads only local state, a command checks its arguments, hands a request to
 * awaitEndpoint and prints once that has succeeded. The request's completion carries just an
 * error, so the data is read back from the user object of the shared session. A success callback
 * therefore must not run before the wait is over.
 */
#include "CliSupport.h"

#include "account/KTSession.h"
#include "core/KTDataManager.h"
#include "account/KTDeliveryWindow.h"
#include "account/KTDiscount.h"
#include "server/KTServerDataManager.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {
// Who is signed in; the session identifier itself is never printed.
int printAccount()
{
    // The session is fetched anew on each call, so after a login or logout this shows the state
    // the request left behind, not the one before it.
    const auto session = KTDataManager::session();
    const auto user = session->user();
    // An unset field becomes JSON null instead of being dropped, so scripts find the same four
    // keys whether or not someone is signed in.
    const auto text = [](const std::optional<QString> &value) { return value ? QJsonValue(*value) : QJsonValue(); };
    return Cli::printJson(QJsonObject{{QStringLiteral("signed_in"), session->isLoggedIn()},
                                      {QStringLiteral("email"), text(user->email)},
                                      {QStringLiteral("uuid"), text(user->uuid)},
                                      {QStringLiteral("postal_code"), text(user->postalCode)}});
}
}

int Cli::registerAccount(const QStringList &given)
{
    const auto arguments = withPasswordFromStdin(given, 2);
    if (!arguments)
        return fail(QStringLiteral("no password on standard input"));
    // Checked after the password was read: without the flag the arguments come back unchanged, so
    // a wrong count is caught here.
    if (arguments->size() != 2)
        return fail(QStringLiteral("usage: savorlane-cli register EMAIL PASSWORD|--password-stdin"));
    // Registration takes its credentials from the user object, unlike login, so they have to be in
    // place before the request starts.
    const auto user = KTDataManager::session()->user();
    user->email = arguments->at(0);
    user->password = arguments->at(1);
    return awaitEndpoint(QStringLiteral("registration"), [&](auto done) { KTServerDataManager::registerUser(user, done); }, printAccount);
}

int Cli::login(const QStringList &given)
{
    const auto arguments = withPasswordFromStdin(given, 2);
    if (!arguments)
        return fail(QStringLiteral("no password on standard input"));
    if (arguments->size() != 2)
        return fail(QStringLiteral("usage: savorlane-cli login EMAIL PASSWORD|--password-stdin"));
    return awaitEndpoint(QStringLiteral("login"), [&](auto done) { KTServerDataManager::login(arguments->at(0), arguments->at(1), done); },
                         printAccount);
}

int Cli::logout(const QStringList &arguments)
{
    if (!arguments.isEmpty())
        return fail(QStringLiteral("usage: savorlane-cli logout"));
    return awaitEndpoint(QStringLiteral("logout"), [](auto done) { KTServerDataManager::logoutAndCall(done); }, printAccount);
}

int Cli::whoami(const QStringList &arguments)
{
    if (!arguments.isEmpty())
        return fail(QStringLiteral("usage: savorlane-cli whoami"));
    return printAccount();
}

int Cli::windows(const QStringList &arguments)
{
    if (arguments.size() != 1)
        return fail(QStringLiteral("usage: savorlane-cli windows POSTAL_CODE"));
    const QString what = QStringLiteral("looking up delivery windows for %1").arg(arguments.at(0));
    return awaitEndpoint(what, [&](auto done) { KTServerDataManager::deliveryWindows(arguments.at(0), done); }, [] {
        // Read only on success; no windows for the postal code gives an empty array.
        QJsonArray array;
        for (const auto &window : KTDataManager::session()->user()->deliveryWindows)
            array.append(QJsonObject::fromVariantMap(window->toDictionary()));
        return printJson(array);
    });
}

int Cli::discount(const QStringList &arguments)
{
    if (arguments.size() != 1)
        return fail(QStringLiteral("usage: savorlane-cli discount CODE"));
    const QString what = QStringLiteral("looking up the promotion code %1").arg(arguments.at(0));
    return awaitEndpoint(what, [&](auto done) { KTServerDataManager::discount(arguments.at(0), done); }, [] {
        return printJson(QJsonObject::fromVariantMap(KTDataManager::session()->user()->discount->toDictionary()));
    });
}
