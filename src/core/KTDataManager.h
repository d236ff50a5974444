#pragma once

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class KTManagedObjectContext;
class KTRecipe;
class KTSearchService;
class KTSession;
struct KTNotification;
class KTUserDefaults;

// The process-wide application state: the session record, the small persistent settings and
// the terms date. Every operation is a class method over one shared instance.
class KTDataManager
{
public:
    using Completion = std::function<void()>;
    using KeywordCallback = std::function<void(const QList<std::shared_ptr<KTRecipe>> &)>;

    // Settings keys, as stored; those of the session and the catalogue belong to the layers
    // that keep them.
    static const QString &kSessionKey;
    static const QString kAgreedToTermsKey;
    static const QString &kCurrentWeekKey;
    static const QString &kPreviousWeekKey;
    static const QString &kLastUpdatedKey;
    static const QString kOnboardingShownKey;
    static const QString kTermsUpdateNotification;
    // Posted from the sync's own thread when the first sync starts ("running" true) and when
    // the last one running ends (false); isSyncing() is the state at any time.
    static const QString kSyncStateNotification;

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
    // Whether a sync started by updateData is still running (its completion not yet called, or
    // its update check not yet answered when no completion follows).
    static bool isSyncing();
    // Queues the still and the preview of each stored recipe of `uuids`, on the main thread.
    static void downloadAssetsOf(const QStringList &uuids);
    // Converts the folders of the older on-disk layout, on the high-priority global queue.
    static void updateLegacyData(Completion completion);

    // The recipes whose name or text matches every word (by prefix or stemmed form), the one
    // changed longest ago first. Calls that arrive while a search runs are coalesced: only the
    // newest text is searched and only its callback is called, on a background queue.
    static void recipeKeywordSearch(const QString &keywords, KeywordCallback callback);
    // The index of the catalogue; null when the store could not be opened.
    static std::shared_ptr<KTSearchService> searchService();
    // Re-indexes the inserted and updated records of a root-context save and drops the deleted
    // ones, on the index's own queue; the saver does not wait.
    void maintainSearchIndexFromManagedObjectDidSave(const KTNotification &notification);

private:
    KTDataManager();
    void startSearch();
    static void runKeywordSearch(const QString &keywords);
    static KTDataManager &shared();

    KTUserDefaults &userDefaults;
    QDateTime terms;

    std::shared_ptr<KTSearchService> search;
    // The in-progress flag and the newest keywords and callback, read and written under one lock.
    QMutex searchLock;
    bool searchInProgress = false;
    QString latestKeywords;
    KeywordCallback latestCallback;
    // Recipes of the shared context that searches found, by uuid: a recipe found again needs no
    // look-up in the store. Main queue only.
    QHash<QString, std::weak_ptr<KTRecipe>> foundRecipes;
};
