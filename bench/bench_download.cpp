// Downloads with KTDownloadSession against curl, from the same nginx on 127.0.0.1, alternating
// runs so both see the same machine. Prints median throughput of both and their ratio, the
// session's CPU time per MB, and the bytes fetched twice by a pause at half-way and a
// continuation. curl is timed by its own clock (-w time_total), without the start and exit of
// its process, which the session has no counterpart of; its process wall time and what starting
// a curl costs (fetching an empty file) are printed beside. With --reliability N: N downloads through the development service with
// connection drops at random offsets, each retried from what arrived; all must match.
//   bench_download [runs]              (default 5 of each, a 200 MB file)
//   bench_download --reliability N     (a 4 MB file)
#include "DevServer.h"
#include "NginxServer.h"

#include "platform/KTDownloadSession.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonValue>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace {
constexpr qint64 megabyte = 1000 * 1000;

bool writeRandomFile(const QString &path, qint64 size, quint32 seed)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QRandomGenerator generator(seed);
    std::vector<quint32> chunk(2 * 1024 * 1024);
    for (qint64 left = size; left > 0;) {
        generator.fillRange(chunk.data(), chunk.size());
        const qint64 count = std::min<qint64>(left, qint64(chunk.size() * sizeof(quint32)));
        if (file.write(reinterpret_cast<const char *>(chunk.data()), count) != count)
            return false;
        left -= count;
    }
    return true;
}

QByteArray sha256Of(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    return file.open(QIODevice::ReadOnly) && hash.addData(&file) ? hash.result().toHex() : QByteArray();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// One task run to its end on this (main) thread's queue.
struct Download {
    bool done = false;
    QString filePath;
    KTDownloadError error;
    int status = 0;
    qint64 received = 0;
    QByteArray pauseData;
};

void runUntil(const std::function<bool()> &condition)
{
    while (!condition()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
}

// Downloads `request` (or continues `resumeData`) into `destination`; with `pauseAt` > 0 it
// pauses once that many bytes arrived and returns the resume data in `pauseData`.
Download download(KTDownloadSession &session, const QNetworkRequest &request, const QByteArray &resumeData,
                  const QString &destination, qint64 pauseAt = 0)
{
    auto result = std::make_shared<Download>();
    auto pauseMutex = std::make_shared<std::mutex>();
    const auto destinationFor = [destination](const KTDownloadResponse &) { return destination; };
    const auto completion = [result](const KTDownloadResponse &response, const QString &path, const KTDownloadError &error) {
        result->done = true;
        result->filePath = path;
        result->error = error;
        result->status = response.statusCode;
    };
    const auto task = resumeData.isEmpty() ? session.downloadTask(request, destinationFor, completion)
                                           : session.downloadTaskWithResumeData(resumeData, destinationFor, completion);
    task->resume();
    if (pauseAt > 0) {
        runUntil([&] { return result->done || task->bytesReceived() >= pauseAt; });
        task->cancelByProducingResumeData([result, pauseMutex](const QByteArray &data) {
            const std::lock_guard lock(*pauseMutex);
            result->pauseData = data;
        });
    }
    runUntil([&] { return result->done; });
    result->received = task->bytesReceived();
    const std::lock_guard lock(*pauseMutex);
    return *result;
}

double timed(const std::function<bool()> &run)
{
    ::sync();
    QElapsedTimer clock;
    clock.start();
    const bool ok = run();
    const double seconds = clock.nsecsElapsed() / 1e9;
    return ok ? seconds : -1;
}

int throughput(const QString &work, int runs)
{
    const qint64 size = 200 * megabyte;
    const QString root = work + QStringLiteral("/root");
    if (!writeRandomFile(root + QStringLiteral("/big.bin"), size, 7) || !writeRandomFile(root + QStringLiteral("/empty.bin"), 0, 7)) {
        std::fprintf(stderr, "could not write the file\n");
        return 1;
    }
    const QByteArray expected = sha256Of(root + QStringLiteral("/big.bin"));
    NginxServer nginx({root, work + QStringLiteral("/nginx"), 0});
    if (!nginx.isRunning()) {
        std::fprintf(stderr, "%s\n", qPrintable(nginx.errorString()));
        return 1;
    }
    const QUrl url = nginx.urlOf(QStringLiteral("big.bin"));
    const QUrl emptyUrl = nginx.urlOf(QStringLiteral("empty.bin"));
    KTDownloadSession session(work + QStringLiteral("/partial"));
    const QString ours = work + QStringLiteral("/ours.bin");
    const QString theirs = work + QStringLiteral("/theirs.bin");
    // curl's own clock (-w time_total: from the start of the transfer to its end) leaves out the
    // start of its process and its exit, as the session, made once and kept by the app, has no
    // such cost per download; the process's wall time, the earlier measure, is printed beside it.
    std::vector<double> oursSeconds, theirsSeconds, theirsProcessSeconds, startSeconds, startCpu;
    double oursCpu = 0, theirsCpu = 0;
    const auto curl = [](const QStringList &arguments, double *ownSeconds) {
        QProcess process;
        process.start(QStringLiteral("curl"), arguments);
        if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return false;
        bool parsed = false;
        *ownSeconds = QString::fromLatin1(process.readAllStandardOutput()).trimmed().toDouble(&parsed);
        return parsed;
    };
    const auto runOurs = [&] {
        QFile::remove(ours);
        const double before = cpuSeconds(RUSAGE_SELF);
        oursSeconds.push_back(timed([&] {
            const Download result = download(session, QNetworkRequest(url), {}, ours);
            return !result.error.isError() && QFileInfo(ours).size() == size;
        }));
        oursCpu += cpuSeconds(RUSAGE_SELF) - before;
    };
    const auto runTheirs = [&] {
        QFile::remove(theirs);
        const double before = cpuSeconds(RUSAGE_CHILDREN);
        double own = -1;
        theirsProcessSeconds.push_back(timed([&] {
            return curl({QStringLiteral("-s"), QStringLiteral("-o"), theirs, QStringLiteral("-w"), QStringLiteral("%{time_total}"),
                         url.toString()}, &own)
                   && QFileInfo(theirs).size() == size;
        }));
        theirsSeconds.push_back(theirsProcessSeconds.back() < 0 ? -1 : own);
        theirsCpu += cpuSeconds(RUSAGE_CHILDREN) - before;
        // What the process itself costs: curl fetching an empty file.
        const double cpuBefore = cpuSeconds(RUSAGE_CHILDREN);
        startSeconds.push_back(timed([&] {
            return curl({QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-w"),
                         QStringLiteral("%{time_total}"), emptyUrl.toString()}, &own);
        }));
        startCpu.push_back(cpuSeconds(RUSAGE_CHILDREN) - cpuBefore);
    };
    for (int run = 0; run < runs; ++run) {
        // Alternate which goes first, so neither always meets a warmer cache.
        if (run % 2 == 0) {
            runOurs();
            runTheirs();
        } else {
            runTheirs();
            runOurs();
        }
    }
    const auto failed = [](const std::vector<double> &seconds) {
        return std::any_of(seconds.begin(), seconds.end(), [](double s) { return s < 0; });
    };
    if (failed(oursSeconds) || failed(theirsSeconds) || failed(startSeconds) || sha256Of(ours) != expected
        || sha256Of(theirs) != expected) {
        std::fprintf(stderr, "a download failed or differs from the file\n");
        return 1;
    }
    const double megabytes = double(size) / megabyte;
    const double oursRate = megabytes / median(oursSeconds);
    const double theirsRate = megabytes / median(theirsSeconds);
    const double theirsProcessRate = megabytes / median(theirsProcessSeconds);
    const double startCpuMs = median(startCpu) * 1000;
    std::printf("file: %.0f MB from nginx on 127.0.0.1, %d runs each\n", megabytes, runs);
    std::printf("KTDownloadSession             median %.1f MB/s  CPU %.2f ms/MB\n", oursRate, oursCpu * 1000 / (megabytes * runs));
    std::printf("curl -s -o, its own time      median %.1f MB/s  CPU %.2f ms/MB without its start and exit\n", theirsRate,
                (theirsCpu * 1000 - startCpuMs * runs) / (megabytes * runs));
    std::printf("curl -s -o, process wall time median %.1f MB/s  CPU %.2f ms/MB\n", theirsProcessRate,
                theirsCpu * 1000 / (megabytes * runs));
    std::printf("curl's start and exit (an empty file): %.1f ms wall, %.1f ms CPU (medians)\n", median(startSeconds) * 1000,
                startCpuMs);
    std::printf("ratio %.2f against curl's own time (goal >= 0.9); %.2f against its process wall time\n", oursRate / theirsRate,
                oursRate / theirsProcessRate);

    // The pause: nginx slowed down so that the pause lands half-way, as on a real network.
    NginxServer paced({root, work + QStringLiteral("/nginx-paced"), 40 * megabyte});
    if (!paced.isRunning()) {
        std::fprintf(stderr, "%s\n", qPrintable(paced.errorString()));
        return 1;
    }
    QFile::remove(ours);
    const QNetworkRequest request(paced.urlOf(QStringLiteral("big.bin")));
    const Download first = download(session, request, {}, ours, size / 2);
    const Download rest = download(session, request, first.pauseData, ours);
    qint64 sent = 0;
    for (const auto &transfer : paced.accessLog())
        sent += transfer.bodyBytes;
    if (first.pauseData.isEmpty() || rest.error.isError() || rest.status != 206 || sha256Of(ours) != expected) {
        std::fprintf(stderr, "the pause and continuation failed: %s\n", qPrintable(rest.error.message));
        return 1;
    }
    std::printf("pause at %.1f MB, continued with 206: nginx sent %lld bytes for %lld, %lld again (%.3f%%, goal < 1%%)\n",
                double(first.received) / megabyte, sent, size, sent - size, 100.0 * double(sent - size) / double(size));
    return 0;
}

int reliability(const QString &work, int downloads)
{
    const qint64 size = 4 * 1024 * 1024;
    const QString catalogue = work + QStringLiteral("/catalogue");
    if (!writeRandomFile(catalogue + QStringLiteral("/content/media/loop.mov"), size, 3)) {
        std::fprintf(stderr, "could not write the file\n");
        return 1;
    }
    const QByteArray expected = sha256Of(catalogue + QStringLiteral("/content/media/loop.mov"));
    DevServer server(catalogue);
    if (!server.isRunning()) {
        std::fprintf(stderr, "%s\n", qPrintable(server.errorString()));
        return 1;
    }
    const QString path = QStringLiteral("/content/media/loop.mov");
    const QNetworkRequest request(server.contentBase().resolved(QUrl(QStringLiteral("media/loop.mov"))));
    KTDownloadSession session(work + QStringLiteral("/partial"));
    const QString destination = work + QStringLiteral("/loop.mov");
    QRandomGenerator random(2026);
    int complete = 0, attempts = 0, drops = 0, fromScratch = 0;
    qint64 received = 0, sent = 0;
    int requests = 0;
    // The requests and body bytes the service saw, read from its log before each reset clears it.
    const auto collectSent = [&] {
        for (const QJsonValue &entry : server.requests()) {
            sent += entry[QStringLiteral("sent")].toInteger();
            ++requests;
        }
    };
    for (int index = 0; index < downloads; ++index) {
        QFile::remove(destination);
        QByteArray resumeData;
        qint64 remaining = size;
        for (int attempt = 0; attempt < 20; ++attempt) {
            ++attempts;
            collectSent();
            server.control(QStringLiteral("reset"));
            // Every other try on average loses its connection somewhere in what is left.
            if (random.bounded(2) == 0) {
                server.control(QStringLiteral("rule"), {{QStringLiteral("path"), path},
                                                        {QStringLiteral("drop_after"), qint64(random.bounded(quint64(remaining)))},
                                                        {QStringLiteral("count"), 1}});
            }
            const Download result = download(session, request, resumeData, destination);
            received += result.received;
            if (!result.error.isError()) {
                complete += sha256Of(destination) == expected ? 1 : 0;
                break;
            }
            ++drops;
            resumeData = result.error.resumeData;
            fromScratch += resumeData.isEmpty() ? 1 : 0;
            remaining = resumeData.isEmpty() ? size : std::max<qint64>(1, remaining - result.received);
        }
    }
    collectSent();
    const qint64 total = qint64(downloads) * size;
    std::printf("reliability: %d of %d downloads of %.1f MB complete and match, %d tries, %d dropped (%d without resume data)\n",
                complete, downloads, double(size) / megabyte, attempts, drops, fromScratch);
    std::printf("requests seen by the service: %d for %d tries\n", requests, attempts);
    std::printf("bytes beyond the files: received %lld (%.3f%%), sent by the service %lld (%.3f%%) of %lld\n",
                received - total, 100.0 * double(received - total) / double(total), sent - total,
                100.0 * double(sent - total) / double(total), total);
    return complete == downloads ? 0 : 1;
}
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir work;
    qputenv("SAVORLANE_HOME", QFile::encodeName(work.path() + QStringLiteral("/home")));
    if (argc > 1 && std::strcmp(argv[1], "--reliability") == 0)
        return reliability(work.path(), argc > 2 ? std::max(1, atoi(argv[2])) : 100);
    return throughput(work.path(), argc > 1 ? std::max(1, atoi(argv[1])) : 5);
}
