// The first sync of a large catalogue from the development service, whole and in its parts, in
// one process and with the app's own client and parser on both sides:
// - whole: KTDataManager::updateData as the app runs it: the update check ("recipes/available"
//   streamed into the array reader, parsed on its thread while it arrives, then imported in a
//   background save), then "recipes/current" and "recipes/previous", until the previous week
//   is stored;
// - parts, one after another: the transfer of "recipes/available" through the same API client
//   into memory, the parse of that body by the same array reader, the import of the parsed
//   recipes in one background save, and the two week calls through the server layer.
// Each side starts from an empty store and search index; the side that goes first alternates
// with each round, since the second one finds memory the first touched and freed. Each round's
// whole sync is set against its own parts: "parse and hand-over" is what the whole adds over
// transfer, import and week calls, as a share of the import alone; the median over the rounds
// is the figure. Also shown: the same for the update check alone (the whole sync's clock when
// its import completes, against transfer and import), and the resident size of the process
// before each side and its peak during it (medians). Before each side the heap's free memory is
// returned to the system, so both start on fresh pages, as the first sync of a new process does.
// With a rate, the service sends the answer at that many bytes a second to both sides, as a
// network slower than the loopback would.
//   bench_first_sync [recipes] [rounds] [bytes per second]   (defaults 10000, 9, unthrottled)
#include "core/KTDataManager.h"
#include "model/KTCatalogueState.h"
#include "model/KTRecipe.h"
#include "network/KTApiClient.h"
#include "network/KTJsonArrayReader.h"
#include "search/KTSearchService.h"
#include "store/KTCoreDataStack.h"
#include "store/KTPersistentStore.h"
#include "platform/KTConfig.h"
#include "platform/KTDispatch.h"
#include "platform/KTNotificationCenter.h"
#include "platform/KTUserDefaults.h"
#include "sample_catalogue.h"
#include "server/KTServerDataManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTimer>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {
QByteArray catalogueJson(const QList<QVariantMap> &recipes)
{
    QVariantList list;
    for (const QVariantMap &recipe : recipes)
        list.append(recipe);
    return QJsonDocument(QJsonObject{{QStringLiteral("recipes"), QJsonArray::fromVariantList(list)},
                                     {QStringLiteral("current"), QJsonArray()},
                                     {QStringLiteral("previous"), QJsonArray()}})
        .toJson(QJsonDocument::Compact);
}

// A POST of `body` to the service's test controls.
void control(const QUrl &url, const QByteArray &body)
{
    QNetworkAccessManager network;
    QNetworkRequest request(url);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates(tls.caCertificates() + QSslCertificate::fromPath(qEnvironmentVariable("SAVORLANE_CA_FILE")));
    request.setSslConfiguration(tls);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QNetworkReply *reply = network.post(request, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    reply->deleteLater();
}

// A line of /proc/self/status in kB: VmRSS now, VmHWM the peak since the last reset.
long statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}
long peakKb()
{
    return statusKb("VmHWM:");
}
// Returns the heap's free memory to the system, so that the next side starts on fresh pages as
// a first sync in a new process does, and restarts the peak from what is resident now.
long startSide()
{
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    return statusKb("VmRSS:");
}

// Runs the main queue, as the app's event loop does, until `done` holds.
bool runUntil(const std::function<bool()> &done, std::chrono::minutes limit = std::chrono::minutes(20))
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(1);
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    if (!done())
        loop.exec();
    return done();
}

// An empty store and index for the next side, with the index kept in step with the store's
// saves as KTDataManager keeps it; untimed.
bool freshStore(KTDataManager *manager, const QStringList &uuids)
{
    const auto search = KTDataManager::searchService();
    search->waitForUpdates();
    KTDispatch::runMainQueueUntilIdle(std::chrono::minutes(5));
    auto &center = KTNotificationCenter::defaultCenter();
    center.removeObserver(manager);
    KTCoreDataStack::cleanUp();
    const QString path = KTDataManager::storePath();
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(path + suffix);
    if (!KTCoreDataStack::setup(path))
        return false;
    center.addObserver(manager, KTPersistentStore::didSaveNotification, &KTCoreDataStack::rootSavingContext(),
                       [manager](const KTNotification &notification) { manager->maintainSearchIndexFromManagedObjectDidSave(notification); });
    search->bulkUpdate([uuids](KTSearchUpdate &update) {
        for (const QString &uuid : uuids)
            update.removeFromIndex(QStringLiteral("r"), uuid);
    }, KTDispatch::mainAsync, {});
    search->waitForUpdates();
    for (const QString &key : {KTCatalogueState::kLastUpdatedKey, KTCatalogueState::kCurrentWeekKey, KTCatalogueState::kPreviousWeekKey})
        KTUserDefaults::standard().removeObject(key);
    KTDispatch::runMainQueueUntilIdle(std::chrono::minutes(5));
    return true;
}

struct Parts {
    double transfer = 0, parse = 0, import = 0, weeks = 0;
    qint64 bytes = 0;
    long before = 0, peak = 0;
    bool ok = false;
};

Parts runParts()
{
    Parts parts;
    QElapsedTimer clock;
    clock.start();
    QByteArray body;
    bool answered = false, succeeded = false;
    KTServerDataManager::client().callStreamed(QStringLiteral("recipes/available"), {}, std::nullopt,
                                               [&body](QByteArrayView bytes) { body.append(bytes); },
                                               [&](const KTApiOperation &, const QVariant &) { answered = succeeded = true; },
                                               [&](const KTApiOperation &) { answered = true; });
    if (!runUntil([&] { return answered; }) || !succeeded)
        return parts;
    parts.transfer = double(clock.nsecsElapsed()) / 1e6;
    parts.bytes = body.size();

    clock.restart();
    const auto reader = KTJsonArrayReader::open(body);
    if (!reader)
        return parts;
    QVariantList recipes;
    recipes.reserve(reader->size());
    for (qsizetype i = 0, count = reader->size(); i < count; ++i)
        recipes.append(reader->next());
    parts.parse = double(clock.nsecsElapsed()) / 1e6;

    clock.restart();
    bool imported = false, saved = false;
    KTCoreDataStack::saveWithBlock([&recipes](KTManagedObjectContext &context) {
        for (const QVariant &recipe : std::as_const(recipes)) {
            if (recipe.typeId() == QMetaType::QVariantMap)
                KTRecipe::importFromDictionary(recipe.toMap(), context);
        }
    }, [&](bool ok, const QString &) {
        saved = ok;
        imported = true;
    });
    if (!runUntil([&] { return imported; }) || !saved)
        return parts;
    parts.import = double(clock.nsecsElapsed()) / 1e6;

    clock.restart();
    bool weeks = false, weeksOk = false;
    KTServerDataManager::getCurrentWeekAndCall([&](const std::shared_ptr<KTApiError> &error) {
        if (error) {
            weeks = true;
            return;
        }
        KTServerDataManager::getPreviousWeekAndCall([&](const std::shared_ptr<KTApiError> &error) {
            weeksOk = !error;
            weeks = true;
        });
    });
    if (!runUntil([&] { return weeks; }) || !weeksOk)
        return parts;
    parts.weeks = double(clock.nsecsElapsed()) / 1e6;
    parts.peak = peakKb();
    parts.ok = KTRecipe::libraryIsEmpty() == false;
    return parts;
}

struct Whole {
    double check = 0, whole = 0;
    long before = 0, peak = 0;
    bool ok = false;
};

Whole runWhole()
{
    Whole whole;
    QElapsedTimer clock;
    clock.start();
    KTDataManager::updateData({});
    // The update check is over when its save has stored the time of the check; the sync, when
    // the previous week is stored.
    if (!runUntil([&] {
            if (whole.check == 0 && KTDataManager::lastUpdated())
                whole.check = double(clock.nsecsElapsed()) / 1e6;
            return KTDataManager::previousWeek().has_value();
        }))
        return whole;
    whole.whole = double(clock.nsecsElapsed()) / 1e6;
    whole.peak = peakKb();
    whole.ok = whole.check > 0 && !KTRecipe::libraryIsEmpty();
    return whole;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const int count = arguments.size() > 1 ? std::max(1, arguments.value(1).toInt()) : 10000;
    const int rounds = arguments.size() > 2 ? std::max(1, arguments.value(2).toInt()) : 9;
    const qint64 bytesPerSecond = arguments.size() > 3 ? std::max(0LL, arguments.value(3).toLongLong()) : 0;

    QTemporaryDir scratch;
    QDir(scratch.path()).mkpath(QStringLiteral("catalogue/catalogue"));
    QStringList uuids;
    {
        const QList<QVariantMap> catalogue = SampleCatalogue::recipes(count);
        for (const QVariantMap &recipe : catalogue)
            uuids.append(recipe.value(QStringLiteral("uuid")).toString());
        QFile file(scratch.filePath(QStringLiteral("catalogue/catalogue/catalogue.json")));
        if (!file.open(QIODevice::WriteOnly) || file.write(catalogueJson(catalogue)) < 0)
            return 1;
    }
    QProcess server;
    server.start(QStringLiteral(SAVORLANE_DEVSERVER), {QStringLiteral("--api-port"), QStringLiteral("0"), QStringLiteral("--content-port"),
                                                        QStringLiteral("0"), QStringLiteral("--catalogue"),
                                                        scratch.filePath(QStringLiteral("catalogue")), QStringLiteral("--certs"),
                                                        QStringLiteral(SAVORLANE_DEVCERTS), QStringLiteral("--quiet"),
                                                        QStringLiteral("--test-controls")});
    QByteArray ready;
    while (ready.count('\n') < 2 && server.waitForReadyRead(60000))
        ready += server.readAllStandardOutput();
    for (const QByteArray &line : ready.split('\n')) {
        if (line.startsWith("api "))
            qputenv("SAVORLANE_API_BASE", line.mid(4));
    }
    qputenv("SAVORLANE_CA_FILE", SAVORLANE_DEVCERTS "/ca.pem");
    qputenv("SAVORLANE_HOME", QFile::encodeName(scratch.filePath(QStringLiteral("home"))));
    if (bytesPerSecond > 0) {
        const QUrl answer = KTConfig::apiBase().resolved(QUrl(QStringLiteral("recipes/available")));
        const QJsonObject rule{{QStringLiteral("path"), answer.path()}, {QStringLiteral("throttle"), bytesPerSecond}};
        control(answer.resolved(QUrl(QStringLiteral("/_control/rule"))), QJsonDocument(rule).toJson(QJsonDocument::Compact));
    }

    KTDataManager *manager = KTDataManager::initialize();
    KTServerDataManager::initialize();
    // One call first, so both sides find the connection to the service open.
    bool warm = false;
    KTServerDataManager::getCurrentWeekAndCall([&](const std::shared_ptr<KTApiError> &) { warm = true; });
    runUntil([&] { return warm; });

    QList<double> transfers, parses, imports, weekCalls, checks, wholes, overheads, checkOverheads;
    QList<double> overheadsWholeFirst, overheadsPartsFirst;
    QList<double> partsPeaks, wholePeaks, partsBefore, wholeBefore;
    qint64 bytes = 0;
    for (int round = 0; round < rounds; ++round) {
        const bool wholeFirst = round % 2 == 1;
        Parts parts;
        Whole whole;
        for (const bool runWholeNow : {wholeFirst, !wholeFirst}) {
            if (!freshStore(manager, uuids)) {
                std::fprintf(stderr, "bench_first_sync: no fresh store\n");
                return 1;
            }
            const long residentBefore = startSide();
            if (runWholeNow) {
                whole = runWhole();
                whole.before = residentBefore;
            } else {
                parts = runParts();
                parts.before = residentBefore;
            }
        }
        if (!parts.ok || !whole.ok) {
            std::fprintf(stderr, "bench_first_sync: round %d failed (parts %d, whole %d)\n", round + 1, parts.ok, whole.ok);
            return 1;
        }
        transfers.append(parts.transfer);
        parses.append(parts.parse);
        imports.append(parts.import);
        weekCalls.append(parts.weeks);
        checks.append(whole.check);
        wholes.append(whole.whole);
        bytes = parts.bytes;
        partsPeaks.append(double(parts.peak) / 1024);
        wholePeaks.append(double(whole.peak) / 1024);
        partsBefore.append(double(parts.before) / 1024);
        wholeBefore.append(double(whole.before) / 1024);
        overheads.append(100.0 * (whole.whole - parts.transfer - parts.import - parts.weeks) / parts.import);
        checkOverheads.append(100.0 * (whole.check - parts.transfer - parts.import) / parts.import);
        (wholeFirst ? overheadsWholeFirst : overheadsPartsFirst).append(overheads.last());
        std::printf("round %d (%s first): transfer %.0f ms, parse %.0f ms, import %.0f ms, weeks %.0f ms; whole %.0f ms "
                    "(update check %.0f ms): %+.0f%% (update check alone %+.0f%%)\n",
                    round + 1, wholeFirst ? "whole" : "parts", parts.transfer, parts.parse, parts.import, parts.weeks,
                    whole.whole, whole.check, overheads.last(), checkOverheads.last());
    }
    KTDataManager::searchService()->waitForUpdates();
    KTDispatch::runMainQueueUntilIdle(std::chrono::minutes(5));
    server.terminate();
    server.waitForFinished();

    const auto range = [](const QList<double> &values) {
        return QStringLiteral("from %1%2% to %3%4%")
            .arg(*std::min_element(values.begin(), values.end()) >= 0 ? QStringLiteral("+") : QString())
            .arg(*std::min_element(values.begin(), values.end()), 0, 'f', 0)
            .arg(*std::max_element(values.begin(), values.end()) >= 0 ? QStringLiteral("+") : QString())
            .arg(*std::max_element(values.begin(), values.end()), 0, 'f', 0);
    };
    std::printf("recipes %d, answer %.1f MB, %s, medians of %d rounds in one process\n", count, double(bytes) / 1e6,
                bytesPerSecond > 0 ? qPrintable(QStringLiteral("sent at %1 MB/s").arg(double(bytesPerSecond) / 1e6)) : "unthrottled",
                rounds);
    std::printf("parts: transfer %.0f ms, parse %.0f ms, import %.0f ms, week calls %.0f ms (resident %.0f MB before, peak %.0f MB)\n",
                median(transfers), median(parses), median(imports), median(weekCalls), median(partsBefore), median(partsPeaks));
    std::printf("whole sync through KTDataManager::updateData %.0f ms, its update check %.0f ms (resident %.0f MB before, peak %.0f MB)\n",
                median(wholes), median(checks), median(wholeBefore), median(wholePeaks));
    std::printf("update check alone over the import alone: %.0f%% (%s)\n", median(checkOverheads), qPrintable(range(checkOverheads)));
    std::printf("parse and hand-over over the import alone, median of the rounds: %.0f%% (%s; whole first %.0f%%, parts first %.0f%%; "
                "goal <= 20%%)\n",
                median(overheads), qPrintable(range(overheads)), overheadsWholeFirst.isEmpty() ? 0.0 : median(overheadsWholeFirst),
                median(overheadsPartsFirst));
    return 0;
}
