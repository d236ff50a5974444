// Sizing the storage of 200 downloaded classes: KTStorageUsage::measure (the store's downloaded
// classes, each folder walked on a global queue, the report back on the main queue) against
// `du -s -B1` of the same 200 folders, alternating runs so both see the same machine. Each class
// folder holds what a downloaded class holds: ten steps of video, still and voice-over, the
// recipe description, the still and the preview (32 files). The cost follows the number of
// files, so the files are kept small. Prints the medians, both totals and the ratio.
//   bench_storage [runs]   (default 9 of each)
#include "core/KTDataManager.h"
#include "files/KTFileManager.h"
#include "model/KTRecipe.h"
#include "platform/KTClock.h"
#include "platform/KTDispatch.h"
#include "server/KTServerDataManager.h"
#include "server/KTStorageUsage.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
constexpr int kClasses = 200;

bool writeFile(const QString &path, qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(QRandomGenerator::global()->bounded(256));
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == size;
}

// One class folder as a package unpacks it, with the still and the preview beside it.
bool makeClassFolder(const QString &folder)
{
    if (!QDir().mkpath(folder + QStringLiteral("/steps")))
        return false;
    for (int step = 1; step <= 10; ++step) {
        const QString prefix = folder + QStringLiteral("/steps/%1_").arg(step, 2, 10, QLatin1Char('0'));
        if (!writeFile(prefix + QStringLiteral("video.m4v"), 48 * 1024) || !writeFile(prefix + QStringLiteral("still.jpg"), 9 * 1024)
            || !writeFile(prefix + QStringLiteral("audio.mp3"), 17 * 1024))
            return false;
    }
    return writeFile(folder + QStringLiteral("/recipe.json"), 3 * 1024) && writeFile(folder + QStringLiteral("/beauty.jpg"), 60 * 1024)
        && writeFile(folder + QStringLiteral("/loop.mov"), 240 * 1024);
}

// The classes in the store, marked downloaded, each with its folder: copies of one made once.
QStringList makeDownloadedClasses(const QString &templateFolder)
{
    QStringList folders;
    for (int n = 0; n < kClasses; ++n) {
        auto recipe = KTRecipe::create();
        recipe->_set(QStringLiteral("hrid"), QStringLiteral("benchclass%1").arg(n, 3, 10, QLatin1Char('0')));
        recipe->_set(QStringLiteral("uuid"), QStringLiteral("bench-uuid-%1").arg(n));
        recipe->_set(QStringLiteral("name"), QStringLiteral("Bench class %1").arg(n));
        recipe->_set(QStringLiteral("status"), 1);
        recipe->_set(QStringLiteral("downloaded"), KTClock::now());
        recipe->save();
        const QString folder = *recipe->filesPath();
        if (QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), templateFolder, folder}) != 0)
            return {};
        folders.append(folder);
    }
    return folders;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Milliseconds of one measure, from the call to the report on the main queue.
double timeOurs(qint64 &total)
{
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    KTStorageUsage::measure(nullptr, [&](const KTStorageReport &report) {
        total = report.classBytes;
        loop.quit();
    });
    loop.exec();
    return clock.nsecsElapsed() / 1e6;
}

// Milliseconds of `du -s -B1` over the same folders, process start included.
double timeDu(const QStringList &folders, qint64 &total)
{
    QElapsedTimer clock;
    clock.start();
    QProcess du;
    du.start(QStringLiteral("du"), QStringList{QStringLiteral("-s"), QStringLiteral("-B1")} + folders);
    du.waitForFinished(60000);
    const double ms = clock.nsecsElapsed() / 1e6;
    total = 0;
    for (const QByteArray &line : du.readAllStandardOutput().split('\n'))
        total += line.split('\t').value(0).toLongLong();
    return ms;
}
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    QTemporaryDir work;
    qputenv("SAVORLANE_HOME", QFile::encodeName(work.path() + QStringLiteral("/home")));
    KTDataManager::initialize();
    KTFileManager::initialize();
    KTServerDataManager::initialize();

    const QString templateFolder = work.path() + QStringLiteral("/class");
    if (!makeClassFolder(templateFolder)) {
        std::fprintf(stderr, "could not write the class folder\n");
        return 1;
    }
    const QStringList folders = makeDownloadedClasses(templateFolder);
    if (folders.size() != kClasses) {
        std::fprintf(stderr, "could not make the class folders\n");
        return 1;
    }
    std::vector<double> ours, theirs;
    qint64 ourTotal = 0, duTotal = 0;
    for (int run = 0; run < runs; ++run) {
        // Alternate which goes first, so neither always meets a warmer cache.
        if (run % 2 == 0) {
            ours.push_back(timeOurs(ourTotal));
            theirs.push_back(timeDu(folders, duTotal));
        } else {
            theirs.push_back(timeDu(folders, duTotal));
            ours.push_back(timeOurs(ourTotal));
        }
    }
    std::printf("%d classes, 32 files each\n", kClasses);
    std::printf("KTStorageUsage::measure  median %.1f ms  total %lld bytes\n", median(ours), static_cast<long long>(ourTotal));
    std::printf("du -s -B1                median %.1f ms  total %lld bytes\n", median(theirs), static_cast<long long>(duTotal));
    std::printf("ratio %.2f (goal <= 1.5)\n", median(ours) / median(theirs));
    KTServerDataManager::cleanup();
    KTDispatch::runMainQueueUntilIdle();
    return ourTotal == duTotal ? 0 : 1;
}
