// The first sync of a large catalogue from the development service, split into its parts:
// transfer of "recipes/available", JSON parsing, and the import of the parsed recipes. The
// whole sync (through the server layer) and the import alone run in child processes of their
// own, each with a fresh store, so that each reports its own peak memory. The two alternate for a
// number of rounds; since a child's times vary by a second on a shared machine, each round's
// whole sync is set against the parts of the same round and the median of those ratios is the
// figure. Both are timed to their completion: the search index and the main context's merge
// follow it. With a rate, the service sends the answer at that many bytes a second to both, as a
// network slower than the loopback would, and the whole sync can parse while the bytes arrive.
//   bench_first_sync [recipes] [rounds] [bytes per second]   (defaults 10000, 9, unthrottled)
#include "core/KTDataManager.h"
#include "model/KTRecipe.h"
#include "store/KTCoreDataStack.h"
#include "platform/KTConfig.h"
#include "platform/KTDispatch.h"
#include "sample_catalogue.h"
#include "server/KTServerDataManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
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

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

namespace {
long peakKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

QByteArray catalogueJson(int count)
{
    QVariantList recipes;
    for (const QVariantMap &recipe : SampleCatalogue::recipes(count))
        recipes.append(recipe);
    return QJsonDocument(QJsonObject{{QStringLiteral("recipes"), QJsonArray::fromVariantList(recipes)},
                                     {QStringLiteral("current"), QJsonArray()},
                                     {QStringLiteral("previous"), QJsonArray()}})
        .toJson(QJsonDocument::Compact);
}

// A GET, or a POST of `body` when there is one.
QByteArray fetch(const QUrl &url, const QByteArray &body = {})
{
    QNetworkAccessManager network;
    QNetworkRequest request(url);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates(tls.caCertificates() + QSslCertificate::fromPath(qEnvironmentVariable("SAVORLANE_CA_FILE")));
    request.setSslConfiguration(tls);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QNetworkReply *reply = body.isEmpty() ? network.get(request) : network.post(request, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    reply->deleteLater();
    return reply->readAll();
}

// Child: the parts one after another in a fresh store, or the whole sync through the server layer.
int child(const QString &mode)
{
    KTDataManager::initialize();
    QElapsedTimer clock;
    if (mode == QLatin1String("whole")) {
        KTServerDataManager::initialize();
        clock.start();
        bool done = false;
        qint64 atDone = 0;
        KTServerDataManager::checkForUpdateAndCall([&](const auto &) {
            done = true;
            atDone = clock.elapsed();
        });
        KTDispatch::runMainQueueUntilIdle(std::chrono::minutes(20));
        std::printf("whole %lld %ld %d %lld\n", static_cast<long long>(atDone), peakKb(), done ? 1 : 0,
                    static_cast<long long>(clock.elapsed()));
        return done ? 0 : 1;
    }
    clock.start();
    const QByteArray body = fetch(KTConfig::apiBase().resolved(QUrl(QStringLiteral("recipes/available"))));
    const qint64 transfer = clock.restart();
    const QVariantList recipes = QJsonDocument::fromJson(body).toVariant().toList();
    const qint64 parse = clock.restart();
    bool saved = false;
    qint64 import = 0;
    KTCoreDataStack::saveWithBlock(
        [&recipes](KTManagedObjectContext &context) {
            for (const QVariant &recipe : recipes)
                KTRecipe::importFromDictionary(recipe.toMap(), context);
        },
        [&](bool ok, const QString &) {
            saved = ok;
            import = clock.elapsed();
        });
    KTDispatch::runMainQueueUntilIdle(std::chrono::minutes(20));
    std::printf("parts %lld %lld %lld %lld %ld %d %lld\n", static_cast<long long>(transfer), static_cast<long long>(parse),
                static_cast<long long>(import), static_cast<long long>(body.size()), peakKb(), saved ? 1 : 0,
                static_cast<long long>(clock.elapsed()));
    return saved ? 0 : 1;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

QStringList runChild(const QString &mode, const QString &home)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SAVORLANE_HOME"), home);
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), mode});
    process.waitForFinished(-1);
    return QString::fromLatin1(process.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
}
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.value(1) == QLatin1String("--child"))
        return child(arguments.value(2));
    const int count = arguments.size() > 1 ? std::max(1, arguments.value(1).toInt()) : 10000;
    const int rounds = arguments.size() > 2 ? std::max(1, arguments.value(2).toInt()) : 9;
    const qint64 bytesPerSecond = arguments.size() > 3 ? std::max(0LL, arguments.value(3).toLongLong()) : 0;

    QTemporaryDir scratch;
    QDir(scratch.path()).mkpath(QStringLiteral("catalogue/catalogue"));
    QFile catalogue(scratch.filePath(QStringLiteral("catalogue/catalogue/catalogue.json")));
    if (!catalogue.open(QIODevice::WriteOnly) || catalogue.write(catalogueJson(count)) < 0)
        return 1;
    catalogue.close();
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
    if (bytesPerSecond > 0) {
        const QUrl answer = KTConfig::apiBase().resolved(QUrl(QStringLiteral("recipes/available")));
        const QJsonObject rule{{QStringLiteral("path"), answer.path()}, {QStringLiteral("throttle"), bytesPerSecond}};
        fetch(answer.resolved(QUrl(QStringLiteral("/_control/rule"))), QJsonDocument(rule).toJson(QJsonDocument::Compact));
    }

    QList<double> transfers, parses, imports, wholes, overheads;
    QStringList parts, whole;
    for (int round = 0; round < rounds; ++round) {
        const QString roundHome = scratch.filePath(QString::number(round));
        parts = runChild(QStringLiteral("parts"), roundHome + QStringLiteral("/parts"));
        whole = runChild(QStringLiteral("whole"), roundHome + QStringLiteral("/whole"));
        if (parts.value(0) != QLatin1String("parts") || whole.value(0) != QLatin1String("whole")
            || parts.value(6) != QLatin1String("1") || whole.value(3) != QLatin1String("1")) {
            std::fprintf(stderr, "bench_first_sync: a run failed: %s / %s\n", qPrintable(parts.join(QLatin1Char(' '))),
                         qPrintable(whole.join(QLatin1Char(' '))));
            return 1;
        }
        transfers.append(parts[1].toDouble());
        parses.append(parts[2].toDouble());
        imports.append(parts[3].toDouble());
        wholes.append(whole[1].toDouble());
        overheads.append(100.0 * (wholes.last() - transfers.last() - imports.last()) / imports.last());
        std::printf("round %d: transfer %s ms, parse %s ms, import %s ms (idle after %s), whole %s ms (idle after %s): "
                    "%+.0f%%\n",
                    round + 1, qPrintable(parts[1]), qPrintable(parts[2]), qPrintable(parts[3]), qPrintable(parts[7]),
                    qPrintable(whole[1]), qPrintable(whole[4]), overheads.last());
    }
    server.terminate();
    server.waitForFinished();
    const double transfer = median(transfers), parse = median(parses), import = median(imports), wholeMs = median(wholes);
    std::printf("recipes %d, answer %.1f MB, %s, medians of %d rounds\n", count, parts[4].toDouble() / 1e6,
                bytesPerSecond > 0 ? qPrintable(QStringLiteral("sent at %1 MB/s").arg(double(bytesPerSecond) / 1e6))
                                   : "unthrottled",
                rounds);
    std::printf("transfer %.0f ms, JSON parse %.0f ms, import alone %.0f ms (peak %.0f MB)\n", transfer, parse, import,
                parts[5].toDouble() / 1024);
    std::printf("whole sync through the server layer %.0f ms (peak %.0f MB)\n", wholeMs, whole[2].toDouble() / 1024);
    std::printf("parse and hand-over over the import alone, median of the rounds: %.0f%% (from %.0f%% to %.0f%%; goal <= 20%%)\n",
                median(overheads), *std::min_element(overheads.begin(), overheads.end()),
                *std::max_element(overheads.begin(), overheads.end()));
    return 0;
}
