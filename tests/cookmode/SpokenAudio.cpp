/*
 * Makes WAV files by running command-line programs one after another, each step reading the file
 * the step before it wrote. Speech and noise take the same route: a clean file in kFormat, then
 * the noise floor mixed over it into the target, then the intermediate files removed. Narrations
 * are only unpacked and joined. A failed step ends its chain, and the caller gets an empty string
 * in place of a path.
 */
#include "SpokenAudio.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {
// A factor on full scale: 0.005 × 32768 gives peaks of about 164 in 16-bit samples.
constexpr double kNoiseFloor = 0.005;

// Blocks until the program ends. One that cannot start, runs past two minutes, crashes or exits
// non-zero gives false, so callers can chain steps with &&.
bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // sox's noise and dither are random unless asked to repeat: the same audio on every run, or
    // a recognition on the edge of its bounds would pass one run and fail the next.
    const bool sox = program == QLatin1String("sox");
    process.start(program, sox ? QStringList{QStringLiteral("-R")} + arguments : arguments);
    return process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Dots are replaced too: a volume of 0.05 in a stem becomes 0_05.
QString fileName(const QString &folder, const QString &stem)
{
    QString safe = stem;
    safe.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]")), QStringLiteral("_"));
    return QDir(folder).filePath(safe + QStringLiteral(".wav"));
}

// sox applies format options to the file named after them, so these go right before an output.
// durationSeconds counts on this rate, sample size and single channel.
const QStringList kFormat = {QStringLiteral("-r"), QStringLiteral("16000"), QStringLiteral("-c"), QStringLiteral("1"),
                             QStringLiteral("-b"), QStringLiteral("16"), QStringLiteral("-e"), QStringLiteral("signed-integer")};

// `clean` with the noise floor mixed in, to `target`.
bool withNoiseFloor(const QString &clean, const QString &target)
{
    const QString floor = clean + QStringLiteral(".floor.wav");
    // The floor is made as long as `clean`, which must be complete by now. By default sox's mix
    // turns its inputs down by their number; the explicit volumes of 1 keep both at their level.
    const bool ok = run(QStringLiteral("sox"), QStringList{QStringLiteral("-n")} + kFormat
                            + QStringList{floor, QStringLiteral("synth"), QString::number(SpokenAudio::durationSeconds(clean)),
                                          QStringLiteral("whitenoise"), QStringLiteral("vol"), QString::number(kNoiseFloor)})
        && run(QStringLiteral("sox"), {QStringLiteral("-m"), QStringLiteral("-v"), QStringLiteral("1"), clean,
                                       QStringLiteral("-v"), QStringLiteral("1"), floor, target});
    QFile::remove(floor);
    return ok;
}
}

bool SpokenAudio::toolsInstalled()
{
    return !QStandardPaths::findExecutable(QStringLiteral("espeak-ng")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("sox")).isEmpty();
}

QString SpokenAudio::speak(const QString &folder, const QString &text, const QString &voice, int wordsPerMinute, double pad)
{
    const QString target = fileName(folder, text + QLatin1Char('_') + voice + QLatin1Char('_') + QString::number(wordsPerMinute));
    const QString raw = target + QStringLiteral(".raw.wav");
    const QString clean = target + QStringLiteral(".clean.wav");
    // sox's silence effect twice, the second time on the reversed audio, cuts both ends.
    const QStringList trim = {QStringLiteral("silence"), QStringLiteral("1"), QStringLiteral("0.01"), QStringLiteral("0.5%"),
                              QStringLiteral("reverse"), QStringLiteral("silence"), QStringLiteral("1"), QStringLiteral("0.01"),
                              QStringLiteral("0.5%"), QStringLiteral("reverse"), QStringLiteral("pad"), QString::number(pad),
                              QString::number(pad)};
    // The floor comes last: trimming looks for near silence at the ends, and the padding has to
    // carry the floor too.
    const bool ok = run(QStringLiteral("espeak-ng"), {QStringLiteral("-v"), voice, QStringLiteral("-s"), QString::number(wordsPerMinute),
                                                      QStringLiteral("-w"), raw, text})
        && run(QStringLiteral("sox"), QStringList{raw} + kFormat + QStringList{clean} + trim) && withNoiseFloor(clean, target);
    QFile::remove(raw);
    QFile::remove(clean);
    return ok ? target : QString();
}

QString SpokenAudio::noise(const QString &folder, const QString &kind, double seconds, double volume)
{
    const QString target = fileName(folder, kind + QLatin1Char('_') + QString::number(volume));
    const QString clean = target + QStringLiteral(".clean.wav");
    // "silence" is no synth type: sox's null input, which is endless silence, is cut to length
    // instead, and the volume reaches only the file name.
    const QStringList synth = kind == QLatin1String("silence")
        ? QStringList{QStringLiteral("trim"), QStringLiteral("0"), QString::number(seconds)}
        : QStringList{QStringLiteral("synth"), QString::number(seconds), kind, QStringLiteral("vol"), QString::number(volume)};
    const bool ok = run(QStringLiteral("sox"), QStringList{QStringLiteral("-n")} + kFormat + QStringList{clean} + synth)
        && withNoiseFloor(clean, target);
    QFile::remove(clean);
    return ok ? target : QString();
}

QString SpokenAudio::classNarrations(const QString &folder, const QString &packageZip)
{
    // For .../content/soups/leek/steps.zip this gives soups/leek, and the folder below becomes
    // soups-leek.
    const QString name = QFileInfo(packageZip).dir().path().section(QStringLiteral("content/"), 1);
    const QString unpacked = QDir(folder).filePath(QString(name).replace(QLatin1Char('/'), QLatin1Char('-')));
    // -o overwrites without asking; a question would hold the run until its time limit. No shell
    // is involved, so unzip itself expands the pattern.
    if (!run(QStringLiteral("unzip"), {QStringLiteral("-q"), QStringLiteral("-o"), packageZip, QStringLiteral("steps/*_audio.mp3"),
                                       QStringLiteral("-d"), unpacked}))
        return {};
    // Sorted as text, so numbers in the names need equal width to play in order: 02 comes before
    // 10, but 2 after it.
    QStringList parts = QDir(unpacked + QStringLiteral("/steps")).entryList({QStringLiteral("*_audio.mp3")}, QDir::Files, QDir::Name);
    if (parts.isEmpty())
        return {};
    for (QString &part : parts)
        part = unpacked + QStringLiteral("/steps/") + part;
    const QString target = unpacked + QStringLiteral(".wav");
    return run(QStringLiteral("sox"), parts + kFormat + QStringList{target}) ? target : QString();
}

QStringList SpokenAudio::sampleClassPackages()
{
    QStringList packages;
    QDirIterator it(QStringLiteral(SAVORLANE_SOURCE_DIR "/data/content"), {QStringLiteral("steps.zip")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        packages << it.next();
    // Directory iteration promises no order of its own.
    packages.sort();
    return packages;
}

double SpokenAudio::durationSeconds(const QString &wav)
{
    // A missing file has size 0 and so lasts 0 seconds. One second is 32000 bytes: 48044 bytes
    // give 48000 / 32000 = 1.5.
    const qint64 bytes = QFileInfo(wav).size();
    // The files sox writes here have a 44-byte header.
    return bytes > 44 ? double(bytes - 44) / (16000 * 2) : 0;
}
