// Unpacking a ~100 MB class package: KTFileManager::unzipPath against Info-ZIP `unzip -o -q`,
// alternating runs so both see the same machine. Prints the medians in MB/s and their ratio.
//   bench_unzip [runs]   (default 5 of each)
#include "files/KTFileManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <unistd.h>
#include <vector>

namespace {
// Media bytes deflate can barely shrink, so the archive is deflated yet about its original size.
bool writeMedia(const QString &path, qsizetype size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    for (char &byte : bytes)
        byte = char(generator.bounded(224));
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == size;
}

// The layout of a class package: ten steps, each a video, a still and a voice-over.
qint64 makePackage(const QString &folder)
{
    QDir().mkpath(folder + QStringLiteral("/steps"));
    qint64 total = 0;
    for (int step = 1; step <= 10; ++step) {
        const QString prefix = folder + QStringLiteral("/steps/%1_").arg(step, 2, 10, QLatin1Char('0'));
        const std::pair<QString, qsizetype> files[] = {
            {QStringLiteral("video.m4v"), 9 * 1000 * 1000}, {QStringLiteral("still.jpg"), 300 * 1000}, {QStringLiteral("audio.mp3"), 600 * 1000}};
        for (const auto &[name, size] : files) {
            if (!writeMedia(prefix + name, size, quint32(step * 3 + total % 7)))
                return -1;
            total += size;
        }
    }
    return total;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Seconds for one unpack into an empty folder; negative on failure. Dirty pages of the run
// before are flushed first so neither side pays for the other's writes.
double timed(const QString &destination, const std::function<bool()> &unpack)
{
    QDir(destination).removeRecursively();
    ::sync();
    QElapsedTimer clock;
    clock.start();
    const bool ok = unpack();
    const double seconds = clock.nsecsElapsed() / 1e9;
    return ok ? seconds : -1;
}
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QTemporaryDir work;
    qputenv("SAVORLANE_HOME", QFile::encodeName(work.path() + QStringLiteral("/home")));

    const QString source = work.path() + QStringLiteral("/package");
    const qint64 bytes = makePackage(source);
    const QString archive = work.path() + QStringLiteral("/package.zip");
    if (bytes < 0 || QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"),
            QStringLiteral("cd '%1' && zip -q -r '%2' steps").arg(source, archive)}) != 0) {
        std::fprintf(stderr, "could not make the package (is zip installed?)\n");
        return 1;
    }
    std::printf("package: %.1f MB in files, %.1f MB zipped\n", bytes / 1e6, QFileInfo(archive).size() / 1e6);

    const QString ours = work.path() + QStringLiteral("/ours");
    const QString theirs = work.path() + QStringLiteral("/theirs");
    const auto unpackOurs = [&] { return KTFileManager::unzipPath(archive, ours); };
    const auto unpackTheirs = [&] {
        return QProcess::execute(QStringLiteral("unzip"), {QStringLiteral("-o"), QStringLiteral("-q"), archive, QStringLiteral("-d"), theirs}) == 0;
    };
    std::vector<double> oursSeconds, theirsSeconds;
    for (int run = 0; run < runs; ++run) {
        // Alternate which goes first, so neither always meets a warmer cache.
        if (run % 2 == 0) {
            oursSeconds.push_back(timed(ours, unpackOurs));
            theirsSeconds.push_back(timed(theirs, unpackTheirs));
        } else {
            theirsSeconds.push_back(timed(theirs, unpackTheirs));
            oursSeconds.push_back(timed(ours, unpackOurs));
        }
    }
    if (std::any_of(oursSeconds.begin(), oursSeconds.end(), [](double s) { return s < 0; })
        || std::any_of(theirsSeconds.begin(), theirsSeconds.end(), [](double s) { return s < 0; })) {
        std::fprintf(stderr, "an unpack failed\n");
        return 1;
    }
    const double oursRate = bytes / 1e6 / median(oursSeconds);
    const double theirsRate = bytes / 1e6 / median(theirsSeconds);
    std::printf("KTFileManager::unzipPath  median %.1f MB/s\n", oursRate);
    std::printf("unzip -o -q               median %.1f MB/s\n", theirsRate);
    std::printf("ratio %.2f (goal >= 0.9)\n", oursRate / theirsRate);
    return 0;
}
