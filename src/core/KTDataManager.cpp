/*
 * Creates one shared instance, brings up the session, the layer hooks, the object store and the
 * search index, and takes the last two down again in cleanup(). Terms and onboarding settings go
 * straight to the user defaults, while session and catalogue calls forward to the layers that keep
 * them. updateData() chains its requests as nested callbacks, and an atomic count outside the
 * instance tracks the running syncs. Calls that go through shared(), such as defaults(), need
 * initialize() to have run.
 */
#include "KTDataManager.h"

#include "KTLayerConnections.h"
#include "account/KTSession.h"
#include "account/KTSessionStore.h"
#include "model/KTCatalogueState.h"
#include "model/KTRecipe.h"
#include "store/KTCoreDataStack.h"
#include "store/KTManagedObjectContext.h"
#include "platform/KTAppPaths.h"
#include "platform/KTConfig.h"
#include "platform/KTDispatch.h"
#include "platform/KTLogging.h"
#include "platform/KTNotificationCenter.h"
#include "platform/KTUserDefaults.h"
#include "files/KTFileManager.h"
#include "server/KTServerDataManager.h"

#include <QDir>
#include <QTimeZone>

#include <atomic>

const QString &KTDataManager::kSessionKey = KTSessionStore::kSessionKey;
const QString KTDataManager::kAgreedToTermsKey = QStringLiteral("agreedToTerms");
const QString &KTDataManager::kCurrentWeekKey = KTCatalogueState::kCurrentWeekKey;
const QString &KTDataManager::kPreviousWeekKey = KTCatalogueState::kPreviousWeekKey;
const QString &KTDataManager::kLastUpdatedKey = KTCatalogueState::kLastUpdatedKey;
const QString KTDataManager::kOnboardingShownKey = QStringLiteral("onboardingShown");
const QString KTDataManager::kTermsUpdateNotification = QStringLiteral("onTermsUpdate");
const QString KTDataManager::kSyncStateNotification = QStringLiteral("onCatalogueSyncStateChange");

namespace {
QMutex instanceLock;
KTDataManager *instance = nullptr;
// Syncs may overlap (the launch's and a "Try again"); the state changes on the first and last.
std::atomic<int> syncsRunning{0};

void postSyncState(bool running)
{
    KTNotificationCenter::defaultCenter().post(KTDataManager::kSyncStateNotification, nullptr,
                                               {{QStringLiteral("running"), running}});
}

void syncStarted()
{
    // fetch_add returns the count before the change, so only the step from 0 to 1 posts. With two
    // overlapping syncs the count goes 0, 1, 2, 1, 0: true is posted at the first step, false at
    // the last, nothing in between.
    if (syncsRunning.fetch_add(1) == 0)
        postSyncState(true);
}

void syncEnded()
{
    if (syncsRunning.fetch_sub(1) == 1)
        postSyncState(false);
}

// The terms date is a calendar day of the device's own zone, as the release notes give it.
QDateTime parseTermsDate(const QString &text)
{
    const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    return QDateTime(day, QTime(0, 0), QTimeZone::systemTimeZone());
}
}

KTDataManager::KTDataManager()
    : userDefaults(KTUserDefaults::standard())
    , terms(parseTermsDate(KTConfig::termsDateText()))
{
}

KTDataManager *KTDataManager::initialize()
{
    // The lock is held through the whole set-up, so a second caller waits for the finished
    // instance; a step below that called initialize() itself would deadlock.
    QMutexLocker locker(&instanceLock);
    if (instance)
        return instance;
    instance = new KTDataManager();
    // The session is restored before anything can ask for it.
    KTSessionStore::session();
    KTLayerConnections::connect();
    // Without a store the instance is still returned and its settings stay usable, but search
    // remains null. Later calls return that same instance and do not try the store again.
    if (!KTCoreDataStack::setup(storePath())) {
        qCCritical(lcData) << "the object store could not be opened at" << storePath();
        return instance;
    }
    // Search comes last because its index is filled from the store and its observer listens to one
    // of the store's contexts.
    instance->startSearch();
    return instance;
}

QString KTDataManager::storePath()
{
    return QDir(KTAppPaths::applicationSupport()).filePath(QStringLiteral("db"));
}

KTManagedObjectContext &KTDataManager::context()
{
    return KTCoreDataStack::defaultContext();
}

bool KTDataManager::save()
{
    return context().save();
}

KTDataManager &KTDataManager::shared()
{
    Q_ASSERT_X(instance, "KTDataManager", "initialize() must run first");
    return *instance;
}

void KTDataManager::cleanup()
{
    // Index updates read the store, so they finish before it goes.
    if (instance) {
        // Unsubscribing first keeps later saves from queuing index updates. The reset takes
        // searchLock because searchService() copies the pointer under it; from here on that call
        // returns null.
        KTNotificationCenter::defaultCenter().removeObserver(instance);
        QMutexLocker locker(&instance->searchLock);
        instance->search.reset();
    }
    KTCoreDataStack::cleanUp();
}

KTUserDefaults &KTDataManager::defaults()
{
    return shared().userDefaults;
}

std::shared_ptr<KTSession> KTDataManager::session()
{
    return KTSessionStore::session();
}

void KTDataManager::saveSession()
{
    KTSessionStore::save();
}

bool KTDataManager::isLoggedIn()
{
    return KTSessionStore::isLoggedIn();
}

QDateTime KTDataManager::termsDate()
{
    return shared().terms;
}

std::optional<QDateTime> KTDataManager::agreedToTerms()
{
    return defaults().dateForKey(kAgreedToTermsKey);
}

void KTDataManager::agreedToTerms(const std::optional<QDateTime> &date)
{
    // An unchanged date returns without a notification. The test needs a date on both sides, so
    // passing none removes the key and posts even if nothing was stored.
    const auto stored = agreedToTerms();
    if (stored && date && *stored == *date)
        return;
    if (date)
        defaults().setObject(kAgreedToTermsKey, *date);
    else
        defaults().removeObject(kAgreedToTermsKey);
    KTNotificationCenter::defaultCenter().post(kTermsUpdateNotification);
}

bool KTDataManager::isTermsCompliant()
{
    const auto agreed = agreedToTerms();
    // No stored agreement means not compliant, and the comparison is strict: with terms dated to
    // 00:00 of a day, an agreement at exactly 00:00:00 does not count, one at 00:00:01 does.
    return agreed && *agreed > termsDate();
}

std::optional<QStringList> KTDataManager::currentWeek()
{
    return KTCatalogueState::currentWeek();
}

void KTDataManager::currentWeek(const QStringList &uuids)
{
    KTCatalogueState::currentWeek(uuids);
}

std::optional<QStringList> KTDataManager::previousWeek()
{
    return KTCatalogueState::previousWeek();
}

void KTDataManager::previousWeek(const QStringList &uuids)
{
    KTCatalogueState::previousWeek(uuids);
}

std::optional<QDateTime> KTDataManager::lastUpdated()
{
    return KTCatalogueState::lastUpdated();
}

void KTDataManager::lastUpdated(const QDateTime &date)
{
    KTCatalogueState::lastUpdated(date);
}

bool KTDataManager::onBoardingShown()
{
    return defaults().boolForKey(kOnboardingShownKey);
}

void KTDataManager::onBoardingShown(bool shown)
{
    defaults().setObject(kOnboardingShownKey, shown);
}

bool KTDataManager::isSyncing()
{
    return syncsRunning.load() > 0;
}

void KTDataManager::updateData(Completion completion)
{
    // Counted here and released once on each path below: directly when nothing is left to fetch,
    // otherwise inside previousWeekStep. A path without syncEnded() would leave isSyncing() true
    // for good.
    syncStarted();
    KTServerDataManager::checkForUpdateAndCall([completion = std::move(completion)](const std::shared_ptr<KTApiError> &error) {
        // Read when the check answers, not when updateData() is called, so the choice below rests
        // on what is stored by then.
        const QStringList current = currentWeek().value_or(QStringList());
        const QStringList previous = previousWeek().value_or(QStringList());
        // The previous week is asked for last; the caller hears back as soon as that request is on its way.
        const auto previousWeekStep = [completion] {
            KTServerDataManager::getPreviousWeekAndCall([](const std::shared_ptr<KTApiError> &) {
                downloadAssetsOf(previousWeek().value_or(QStringList()));
            });
            // The count drops before the completion runs, so a completion that asks isSyncing() no
            // longer finds this sync counted.
            syncEnded();
            if (completion)
                completion();
        };
        // An error with a stored current week skips that week's request. With 5 current and 0
        // previous recipes only the previous-week step runs; with 5 and 5 the sync just ends; with
        // 0 current both weeks are requested, error or not.
        if (error && !current.isEmpty()) {
            if (previous.isEmpty())
                KTDispatch::globalAsync(KTDispatch::Priority::High, previousWeekStep);
            else
                syncEnded();
            return;
        }
        KTServerDataManager::getCurrentWeekAndCall([previousWeekStep](const std::shared_ptr<KTApiError> &) {
            downloadAssetsOf(currentWeek().value_or(QStringList()));
            KTDispatch::globalAsync(KTDispatch::Priority::High, previousWeekStep);
        });
    });
}

void KTDataManager::downloadAssetsOf(const QStringList &uuids)
{
    for (const QString &uuid : uuids) {
        if (const auto recipe = KTRecipe::byUuid(uuid))
            recipe->downloadAssets();
    }
}

void KTDataManager::updateLegacyData(Completion completion)
{
    KTDispatch::globalAsync(KTDispatch::Priority::High, [completion = std::move(completion)] {
        const QString folder = KTFileManager::cachesPath() + QStringLiteral("/recipes");
        const QStringList names = KTFileManager::listDirPath(folder).value_or(QStringList());
        // Walks the listing from its end: folders a, b, c are converted as c, b, a. Dot names and
        // plain files are skipped, and an empty listing still reaches the completion.
        for (auto name = names.crbegin(); name != names.crend(); ++name) {
            if (!name->startsWith(QLatin1Char('.')) && KTFileManager::isDirPath(folder + QLatin1Char('/') + *name))
                KTRecipe::createFromLegacy(*name);
        }
        if (completion)
            completion();
    });
}
