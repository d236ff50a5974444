#pragma once

#include "model/KTAssetRequest.h"
#include "network/KTApiClient.h"

#include <QDateTime>

#include <functional>
#include <memory>

class KTDownloadSession;
class KTQueueObject;
class KTRecipe;
class KTUser;
struct KTNotification;

// The process-wide client of the service: the generic API call and every endpoint. Each
// endpoint reports once, on the main thread, with nothing on success or the error.
class KTServerDataManager
{
public:
    using Completion = std::function<void(const std::shared_ptr<KTApiError> &error)>;
    using Operation = std::shared_ptr<KTApiOperation>;
    // Posted (no object) when a logout has ended the session here, so what the layers above
    // keep for the signed-in user (card data, say) goes with it.
    static const QString kSignedOutNotification;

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
    // Ends the session on the service and here; a 401 (the session is unknown there) ends it
    // here as a success, any other failure keeps it.
    static Operation logoutAndCall(Completion done);
    // What signing out does to the social sign-in above this layer (its flow and token go
    // before the service is even asked); installed by the layer connections.
    static void setSocialSignOut(std::function<void()> signOut);
    static void _signOutSocial();
    static Operation registerUser(const std::shared_ptr<KTUser> &user, Completion done);
    static Operation saveUser(const KTUser &user, Completion done);
    static Operation registerDevice(const QString &token, Completion done);
    static Operation deliveryWindows(const QString &postalCode, Completion done);
    static Operation discount(const QString &code, Completion done);
    static Operation checkout(const QVariantMap &order, Completion done);
    static Operation testAndCall(Completion done);

    // A path segment from typed input, encoded so it cannot change the request's path.
    static QString pathSegment(const QString &text);

    // The download queue, on the main thread: one item per recipe and asset kind, started
    // within the limits (6 stills; 3 previews once no still waits; one active class package).
    using Item = std::shared_ptr<KTQueueObject>;
    static Item downloadRecipe(const std::shared_ptr<KTRecipe> &recipe, KTAssetKind asset);
    static int queueCount();
    static int queueCount(KTAssetKind asset);
    static Item queueObjectAtIndex(qsizetype index);
    static Item queueObjectAtIndex(qsizetype index, KTAssetKind asset);
    static Item queueObjectForRecipe(const std::shared_ptr<KTRecipe> &recipe, KTAssetKind asset);
    static Item active();
    static void active(const Item &item);
    static void cancelActive();
    static void pauseActive();
    static void resumeActive();
    static void cancelQueueObject(const Item &item);
    static void pauseQueueObject(const Item &item);
    static void resumeQueueObject(const Item &item);
    static void removeQueueObject(const Item &item);
    static bool shouldResumeQueueObject(const KTQueueObject &item);
    static int _numDownloadingInQueue(KTAssetKind asset);
    static KTDownloadSession &bgSession();
    static bool networkActivityIndicatorVisible();
    // For a process that only looks at or adds to the queue: while held, no transfer starts,
    // and the queue file carries the items to the next launch.
    static void holdDownloads(bool held);
    // The queue file, written when the application goes to the background.
    static QString queueFilePath();
    QList<Item> queue() const;
    void _processQueue();
    void onApplicationBackgrounding(const KTNotification &notification);

    ~KTServerDataManager();

private:
    struct DownloadQueue;

    KTServerDataManager();
    static KTServerDataManager &shared();
    static QList<Item> *_queueForAsset(KTAssetKind asset);
    static void _sendUpdateNotification(KTAssetKind asset);
    static void takeOut(const Item &item);
    bool hasDownloads() const { return downloads != nullptr; }
    void createDownloads();
    void restoreQueue();
    void stopDownloads();

    std::unique_ptr<KTApiClient> api;
    std::unique_ptr<DownloadQueue> downloads;
};
