#pragma once

#include "KTApiClient.h"

#include <QDateTime>

#include <functional>
#include <memory>

class KTUser;

// The process-wide client of the service: the generic API call and every endpoint. Each
// endpoint reports once, on the main thread, with nothing on success or the error.
class KTServerDataManager
{
public:
    using Completion = std::function<void(const std::shared_ptr<KTApiError> &error)>;
    using Operation = std::shared_ptr<KTApiOperation>;

    static KTServerDataManager *initialize();
    static void cleanup();
    static KTApiClient &client();

    static Operation callApi(const QString &path, KTApiClient::Success success, KTApiClient::Failure failure);
    static Operation callApi(const QString &path, const QVariantMap &params, KTApiClient::Success success,
                             KTApiClient::Failure failure);
    static Operation callApi(const QString &path, const QVariantMap &params, const std::optional<QVariantMap> &data,
                             KTApiClient::Success success, KTApiClient::Failure failure);

    // Imports the recipes changed since the last update; an answer with no recipe is reported
    // as an error of the application's domain with status -1 ("nothing new").
    static Operation checkForUpdateAndCall(Completion done);
    static Operation getCurrentWeekAndCall(Completion done);
    static Operation getPreviousWeekAndCall(Completion done);
    static Operation login(const QString &email, const QString &password, Completion done);
    static Operation login(const QString &facebookToken, Completion done);
    static Operation logoutAndCall(Completion done);
    static Operation registerUser(const std::shared_ptr<KTUser> &user, Completion done);
    static Operation saveUser(const KTUser &user, Completion done);
    static Operation registerDevice(const QString &token, Completion done);
    static Operation deliveryWindows(const QString &postalCode, Completion done);
    static Operation discount(const QString &code, Completion done);
    static Operation checkout(const QVariantMap &order, Completion done);
    static Operation testAndCall(Completion done);

    // A path segment from typed input, encoded so it cannot change the request's path.
    static QString pathSegment(const QString &text);

private:
    KTServerDataManager();
    static KTServerDataManager &shared();

    std::unique_ptr<KTApiClient> api;
};
