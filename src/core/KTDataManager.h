#pragma once

#include <QDateTime>
#include <QMutex>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class KTManagedObjectContext;
class KTSession;
class KTUserDefaults;
class KTSecretStore;

// The process-wide application state: the session record, the small persistent settings and
// the terms date. Every operation is a class method over one shared instance.
class KTDataManager
{
public:
    using Completion = std::function<void()>;

    // Settings keys, as stored.
    static const QString kSessionKey;
    static const QString kAgreedToTermsKey;
    static const QString kCurrentWeekKey;
    static const QString kPreviousWeekKey;
    static const QString kLastUpdatedKey;
    static const QString kOnboardingShownKey;
    static const QString kTermsUpdateNotification;

    // Creates the shared instance on the first call (serialised by a lock); later calls return it.
    static KTDataManager *initialize();
    // Tears the object store down (at termination).
    static void cleanup();

    static KTUserDefaults &defaults();
    // The main-queue context of the object store; every look-up uses it unless told otherwise.
    static KTManagedObjectContext &context();
    // Saves the default context through to the store and waits.
    static bool save();
    // The object store file "db" in application support.
    static QString storePath();

    static std::shared_ptr<KTSession> session();
    static void saveSession();
    static bool isLoggedIn();

    static QDateTime termsDate();
    static std::optional<QDateTime> agreedToTerms();
    static void agreedToTerms(const std::optional<QDateTime> &date);
    static bool isTermsCompliant();

    static std::optional<QStringList> currentWeek();
    static void currentWeek(const QStringList &uuids);
    static std::optional<QStringList> previousWeek();
    static void previousWeek(const QStringList &uuids);

    static std::optional<QDateTime> lastUpdated();
    static void lastUpdated(const QDateTime &date);

    static bool onBoardingShown();
    static void onBoardingShown(bool shown);

    // The recipe sync: the update check, then the current week, then the previous week; the
    // completion runs on a global queue once the previous-week request is on its way, and not
    // at all when nothing changed and both weeks are stored. The still and the preview of
    // every recipe of a week are queued once that week's request has finished.
    static void updateData(Completion completion);
    // Queues the still and the preview of each stored recipe of `uuids`, on the main thread.
    static void downloadAssetsOf(const QStringList &uuids);
    // Converts the folders of the older on-disk layout, on the high-priority global queue.
    static void updateLegacyData(Completion completion);

private:
    KTDataManager();
    static KTDataManager &shared();
    static void storeStringList(const QString &key, const QStringList &uuids);
    static std::shared_ptr<KTSession> restoreSession(KTUserDefaults &store, KTSecretStore &secrets);

    KTUserDefaults &userDefaults;
    std::unique_ptr<KTSecretStore> secrets;
    std::shared_ptr<KTSession> sessionRecord;
    QDateTime terms;
};
