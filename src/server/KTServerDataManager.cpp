/*
 * Sends every request of the service through one shared object and turns each answer into a single
 * report. An endpoint builds its path, parameters and body and hands them to the client with a
 * success and a failure handler; the failure handler makes the error from the response, the
 * success handler first stores what the answer brought. Session, user and catalogue dates live in
 * KTSessionStore and KTCatalogueState, so the endpoints share state only through these. The first
 * use of the shared object also creates the download queue and restores it.
 */
#include "KTServerDataManager.h"

#include "KTDownloadQueue.h"
#include "network/KTJsonArrayReader.h"
#include "account/KTSession.h"
#include "account/KTSessionStore.h"
#include "model/KTCatalogueState.h"
#include "utilities/KTGeneralUtilities.h"
#include "model/KTRecipe.h"
#include "store/KTCoreDataStack.h"
#include "account/KTDeliveryWindow.h"
#include "account/KTDiscount.h"
#include "platform/KTClock.h"
#include "platform/KTConfig.h"
#include "platform/KTNotificationCenter.h"

#include <QJsonDocument>
#include <QMutex>

namespace {
// Guards the pointer below and the creation and stopping of the downloads. QMutex is not
// recursive, so nothing run while it is held may call shared() on the same thread.
QMutex instanceLock;
KTServerDataManager *instance = nullptr;

using Completion = KTServerDataManager::Completion;

// A caller may pass an empty completion, so handlers report through here instead of calling it
// directly. A null error means success.
void report(const Completion &done, const std::shared_ptr<KTApiError> &error)
{
    if (done)
        done(error);
}

KTApiClient::Failure failWith(Completion done)
{
    return [done = std::move(done)](const KTApiOperation &operation) { report(done, KTApiError::fromRequest(operation.response)); };
}

// For the endpoints whose answer is only checked for presence.
KTApiClient::Success succeedWhenAnswered(Completion done, int missingStatus)
{
    // The request itself went through here; an answer without a JSON value still becomes an error,
    // with the status the endpoint chose.
    return [done = std::move(done), missingStatus](const KTApiOperation &, const QVariant &json) {
        report(done, json.isNull() ? std::make_shared<KTApiError>(missingStatus) : nullptr);
    };
}

QVariantMap withoutType(QVariantMap dictionary)
{
    // Only the outermost marker goes; dictionaries nested inside keep theirs.
    dictionary.remove(QStringLiteral("__type__"));
    return dictionary;
}

// An empty or blank body passes, and so does "{}"; an HTML page does not. This tells an answer
// with nothing in it from one that is not the service's.
bool isJsonOrNothing(const QByteArray &body)
{
    QJsonParseError error{};
    QJsonDocument::fromJson(body, &error);
    return body.trimmed().isEmpty() || error.error == QJsonParseError::NoError;
}

const QVariantMap kPut{{QStringLiteral("method"), QStringLiteral("PUT")}};
const QVariantMap kPost{{QStringLiteral("method"), QStringLiteral("POST")}};
}

// The session ID is handed over as a function, not a value, because logins and logouts change it
// during the life of the client.
KTServerDataManager::KTServerDataManager()
    : api(std::make_unique<KTApiClient>(KTConfig::apiBase(), KTConfig::apiKey(),
                                        [] { return KTSessionStore::session()->ID; }))
{
}

KTServerDataManager *KTServerDataManager::initialize()
{
    {
        QMutexLocker locker(&instanceLock);
        // Later calls end here, so the queue is restored once for each time the downloads are
        // created.
        if (instance && instance->hasDownloads())
            return instance;
        // After cleanup() the object is still there and only its downloads are made anew, so the
        // API client and references from shared() stay valid.
        if (!instance)
            instance = new KTServerDataManager();
        instance->createDownloads();
    }
    // Outside the lock: restoring resumes items, which come back here through shared().
    instance->restoreQueue();
    return instance;
}

KTServerDataManager &KTServerDataManager::shared()
{
    return *initialize();
}

void KTServerDataManager::cleanup()
{
    // The object is kept; a later initialize(), or any call through shared(), starts the downloads
    // again once hasDownloads() is false.
    QMutexLocker locker(&instanceLock);
    if (!instance)
        return;
    instance->stopDownloads();
}

KTApiClient &KTServerDataManager::client()
{
    return *shared().api;
}

QString KTServerDataManager::pathSegment(const QString &text)
{
    // Encodes the separators too: "a/b?c" becomes "a%2Fb%3Fc" and stays one segment. The result is
    // plain ASCII, so Latin-1 loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

KTServerDataManager::Operation KTServerDataManager::callApi(const QString &path, KTApiClient::Success success,
                                                            KTApiClient::Failure failure)
{
    // std::nullopt stands for no body at all, which is not the same as an empty map.
    return callApi(path, {}, std::nullopt, std::move(success), std::move(failure));
}

KTServerDataManager::Operation KTServerDataManager::callApi(const QString &path, const QVariantMap &params,
                                                            KTApiClient::Success success, KTApiClient::Failure failure)
{
    return callApi(path, params, std::nullopt, std::move(success), std::move(failure));
}

KTServerDataManager::Operation KTServerDataManager::callApi(const QString &path, const QVariantMap &params,
                                                            const std::optional<QVariantMap> &data,
                                                            KTApiClient::Success success, KTApiClient::Failure failure)
{
    return client().call(path, params, data, false, std::move(success), std::move(failure));
}

KTServerDataManager::Operation KTServerDataManager::checkForUpdateAndCall(Completion done)
{
    // Taken before the request, not after the save. If the check starts at 12:00:00 and is saved
    // at 12:00:40, a recipe changed at 12:00:20 may be missing from the answer; the next check
    // asks from 11:59:59 and still gets it.
    const QDateTime started = KTClock::now();
    const auto last = KTCatalogueState::lastUpdated();
    std::optional<QVariantMap> filter;
    // An empty library asks for everything even when a date is stored, since a filter would leave
    // out all recipes that have not changed since.
    if (last && !KTRecipe::libraryIsEmpty()) {
        filter = QVariantMap{{QStringLiteral("> updated"),
                              QVariantMap{{QStringLiteral("__type__"), QStringLiteral("date")},
                                          // The date text has whole seconds: a change in the same second as the
                                          // last check must still count as later.
                                          {QStringLiteral("data"), KTGeneralUtilities::dateToString(last->addSecs(-1))}}}};
    }
    // The answer holds the whole catalogue on a first sync: its elements are split off and parsed
    // on a thread of their own while it arrives; the background save imports them once the
    // whole answer is in and is one array.
    std::shared_ptr<KTJsonArrayReader> reader = KTJsonArrayReader::streaming();
    // Both handlers share the reader, which lives as long as either of them. The parsed JSON
    // argument of the success handler is ignored, as the elements come from the reader.
    return client().callStreamed(QStringLiteral("recipes/available"), {}, filter,
                                 [reader](QByteArrayView bytes) { reader->append(bytes); },
                                 [done, started, reader](const KTApiOperation &operation, const QVariant &) {
        const auto recipes = reader->finish() ? reader : nullptr;
        // Without a complete array there are two cases. An array that was opened but broke off, or
        // a body that is not JSON, is an error; an empty body or a JSON object such as "{}" falls
        // through to "nothing new".
        if (!recipes && (reader->openedArray() || !isJsonOrNothing(reader->bodyBeforeArray())))
            return report(done, KTApiError::fromRequest(operation.response));
        if (!recipes || recipes->size() == 0) {
            // The stored date is not moved on this path, so the next check asks from the same
            // moment again.
            auto nothingNew = std::make_shared<KTApiError>(-1);
            nothingNew->type = KTConfig::errorDomain();
            return report(done, nothingNew);
        }
        KTCoreDataStack::saveWithBlock(
            [recipes](KTManagedObjectContext &context) {
                // next() is called for every index, also when the element is not an object and
                // gets skipped, so one odd element does not stop the import of those after it.
                for (qsizetype index = 0; index < recipes->size(); ++index) {
                    const QVariant recipe = recipes->next();
                    if (recipe.typeId() == QMetaType::QVariantMap)
                        KTRecipe::importFromDictionary(recipe.toMap(), context);
                }
            },
            [done, started](bool saved, const QString &) {
                // Moving the date after a failed save would hide these recipes from later checks;
                // left alone, it makes the next check fetch them again.
                if (saved)
                    KTCatalogueState::lastUpdated(started);
                report(done, nullptr);
            });
    }, failWith(done));
}

KTServerDataManager::Operation KTServerDataManager::getCurrentWeekAndCall(Completion done)
{
    return callApi(QStringLiteral("recipes/current"), [done](const KTApiOperation &, const QVariant &json) {
        // Anything but a list is refused before the store is touched, so the week known so far
        // survives a bad answer.
        if (json.typeId() != QMetaType::QVariantList)
            return report(done, std::make_shared<KTApiError>(500));
        KTCatalogueState::currentWeek(json.toStringList());
        report(done, nullptr);
    }, failWith(done));
}

KTServerDataManager::Operation KTServerDataManager::getPreviousWeekAndCall(Completion done)
{
    return callApi(QStringLiteral("recipes/previous"), [done](const KTApiOperation &, const QVariant &json) {
        if (json.typeId() != QMetaType::QVariantList)
            return report(done, std::make_shared<KTApiError>(500));
        KTCatalogueState::previousWeek(json.toStringList());
        report(done, nullptr);
    }, failWith(done));
}

namespace {
// Shared by both kinds of login. The session gets its ID and its user before the one save, so the
// two are stored together.
KTApiClient::Success signedIn(Completion done)
{
    return [done = std::move(done)](const KTApiOperation &, const QVariant &json) {
        if (json.isNull())
            return report(done, std::make_shared<KTApiError>(500));
        const QVariantMap answer = json.toMap();
        const auto session = KTSessionStore::session();
        const QVariant id = answer.value(QStringLiteral("uuid"));
        // An ID of another JSON type, a number for instance, is dropped and not turned into text;
        // the session then has no ID.
        session->ID = id.typeId() == QMetaType::QString ? std::optional<QString>(id.toString()) : std::nullopt;
        session->user()->fromDictionary(answer.value(QStringLiteral("user")).toMap());
        KTSessionStore::save();
        report(done, nullptr);
    };
}
}

KTServerDataManager::Operation KTServerDataManager::login(const QString &email, const QString &password, Completion done)
{
    return callApi(QStringLiteral("login"), {},
                   QVariantMap{{QStringLiteral("email"), email}, {QStringLiteral("password"), password}},
                   signedIn(done), failWith(done));
}

KTServerDataManager::Operation KTServerDataManager::login(const QString &facebookToken, Completion done)
{
    return callApi(QStringLiteral("login"), {}, QVariantMap{{QStringLiteral("facebook_token"), facebookToken}},
                   signedIn(done), failWith(done));
}

const QString KTServerDataManager::kSignedOutNotification = QStringLiteral("onSignedOut");

KTServerDataManager::Operation KTServerDataManager::logoutAndCall(Completion done)
{
    _signOutSocial();
    // Used for a normal answer and for a 401. The session is reset and saved before the
    // notification, so observers already find it ended, and the caller hears last.
    const auto signOut = [done] {
        KTSessionStore::session()->reset();
        KTSessionStore::save();
        KTNotificationCenter::defaultCenter().post(kSignedOutNotification);
        report(done, nullptr);
    };
    return callApi(QStringLiteral("logout"), [signOut](const KTApiOperation &, const QVariant &) { signOut(); },
                   [signOut, done](const KTApiOperation &operation) {
        // A session the service no longer knows is over already; keeping it would leave the
        // user signed in for good, with every later logout refused the same way.
        if (operation.response.statusCode == 401)
            return signOut();
        report(done, KTApiError::fromRequest(operation.response));
    });
}

// The handler holds `user` until the answer is in, so the caller may let go of it. Its password is
// cleared only on success; a refused registration leaves it in place for another try.
KTServerDataManager::Operation KTServerDataManager::registerUser(const std::shared_ptr<KTUser> &user, Completion done)
{
    return callApi(QStringLiteral("register/user"), kPut, withoutType(user->toDictionary()),
                   [done, user](const KTApiOperation &operation, const QVariant &json) {
        if (json.isNull())
            return report(done, std::make_shared<KTApiError>(500));
        user->password = std::nullopt;
        user->fromDictionary(json.toMap());
        // Unlike a login, which reads the ID from the body, registration takes it from the session
        // header. An empty header leaves the session without an ID.
        const QByteArray header = operation.response.sessionHeader;
        KTSessionStore::session()->ID = header.isEmpty() ? std::nullopt : std::optional<QString>(QString::fromUtf8(header));
        KTSessionStore::save();
        report(done, nullptr);
    }, failWith(done));
}

// `user` is read before this returns and not kept. The answer is not copied back into it.
KTServerDataManager::Operation KTServerDataManager::saveUser(const KTUser &user, Completion done)
{
    return callApi(QStringLiteral("users/") + pathSegment(user.uuid.value_or(QString())), kPost,
                   withoutType(user.toDictionary()), succeedWhenAnswered(done, 500), failWith(done));
}

KTServerDataManager::Operation KTServerDataManager::registerDevice(const QString &token, Completion done)
{
    return callApi(QStringLiteral("register/device"), kPut, QVariantMap{{QStringLiteral("token"), token}},
                   succeedWhenAnswered(done, 500), failWith(done));
}

KTServerDataManager::Operation KTServerDataManager::deliveryWindows(const QString &postalCode, Completion done)
{
    return callApi(QStringLiteral("delivery_windows/") + pathSegment(postalCode),
                   [done](const KTApiOperation &, const QVariant &json) {
        // No JSON value means 404, but an empty list is a success and leaves the user with no
        // windows.
        if (json.isNull())
            return report(done, std::make_shared<KTApiError>(404));
        QList<std::shared_ptr<KTDeliveryWindow>> windows;
        for (const QVariant &entry : json.toList()) {
            auto window = std::make_shared<KTDeliveryWindow>();
            window->fromDictionary(entry.toMap());
            windows.append(window);
        }
        // Replaced in one step after the whole list is built; on an error the earlier windows
        // stay.
        KTSessionStore::session()->user()->deliveryWindows = windows;
        report(done, nullptr);
    }, failWith(done));
}

KTServerDataManager::Operation KTServerDataManager::discount(const QString &code, Completion done)
{
    // Cleared before the request, so a code that is refused or fails does not leave an earlier
    // discount in force.
    KTSessionStore::session()->user()->discount = nullptr;
    return callApi(QStringLiteral("discount_code/") + pathSegment(code), [done](const KTApiOperation &, const QVariant &json) {
        const auto user = KTSessionStore::session()->user();
        if (!json.isNull()) {
            auto found = std::make_shared<KTDiscount>();
            found->fromDictionary(json.toMap());
            // An answer without a uuid does not count as a discount and ends as 404, like an
            // answer with no JSON.
            if (found->uuid())
                user->discount = found;
        }
        report(done, user->discount ? nullptr : std::make_shared<KTApiError>(404));
    }, failWith(done));
}

KTServerDataManager::Operation KTServerDataManager::checkout(const QVariantMap &order, Completion done)
{
    // The content of the answer is not looked at, so even an empty one is a success.
    return callApi(QStringLiteral("checkout"), {}, order, [done](const KTApiOperation &, const QVariant &) {
        report(done, nullptr);
    }, failWith(done));
}

KTServerDataManager::Operation KTServerDataManager::testAndCall(Completion done)
{
    return callApi(QStringLiteral("test_error"), succeedWhenAnswered(done, 500), failWith(done));
}
