/*
 * Gives the tests file trees and zip archives to work on, and reads trees back as maps for
 * comparison. writeTree and readTree share one notation, in which a key ending in "/" is a folder,
 * so what was written can be compared with what is found. Archives are described as JSON and piped
 * to a Python script through runTool, which also runs other command-line tools. The functions keep
 * no state between calls.
 */
#include "ZipFixtures.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>

namespace {
// Reads a JSON list of archives with their entries from standard input; ZipInfo keeps names
// exactly as given.
const char *kWriteZips = R"(
import base64, json, sys, zipfile
methods = {"stored": zipfile.ZIP_STORED, "deflated": zipfile.ZIP_DEFLATED, "bzip2": zipfile.ZIP_BZIP2}
for spec in json.load(sys.stdin):
    with zipfile.ZipFile(spec["archive"], "w") as archive:
        for entry in spec["entries"]:
            info = zipfile.ZipInfo(entry["name"])
            info.create_system = 3
            info.external_attr = entry["mode"] << 16
            info.compress_type = methods[entry["method"]]
            archive.writestr(info, base64.b64decode(entry["data"]))
)";
}

QByteArray ZipFixtures::randomBytes(qsizetype size, quint32 seed)
{
    // The buffer can start uninitialised because the loop below sets every byte.
    QByteArray bytes(size, Qt::Uninitialized);
    // The same seed gives the same bytes on each run, so a failing test can be repeated.
    QRandomGenerator generator(seed);
    for (char &byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

QByteArray ZipFixtures::readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// gtest's ASSERT macros need a void function and leave only this one: after a failure here the
// caller carries on with an incomplete tree.
void ZipFixtures::writeTree(const QString &root, const Tree &tree)
{
    for (auto it = tree.begin(); it != tree.end(); ++it) {
        const QString path = root + QLatin1Char('/') + it.key();
        if (it.key().endsWith(QLatin1Char('/'))) {
            ASSERT_TRUE(QDir().mkpath(path)) << path.toStdString();
            continue;
        }
        // Parents are made from the file's path, so a tree need not list the folders that hold its
        // files.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        ASSERT_EQ(file.write(it.value()), it.value().size());
    }
}

ZipFixtures::Tree ZipFixtures::readTree(const QString &root)
{
    Tree tree;
    // System is what makes the iterator list dangling links. Without FollowSymlinks it does not
    // descend into linked folders.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        const QString relative = QDir(root).relativeFilePath(path);
        // Links are tested first because isDir() follows them and would report a link to a folder
        // as a folder.
        if (info.isSymLink()) {
            tree.insert(relative + QLatin1Char('@'), QFile::encodeName(info.symLinkTarget()));
        } else if (info.isDir()) {
            tree.insert(relative + QLatin1Char('/'), {});
        } else {
            QFile file(path);
            // The marker keeps a file that cannot be opened apart from an empty one.
            tree.insert(relative, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>"));
        }
    }
    return tree;
}

::testing::AssertionResult ZipFixtures::runTool(const QString &program, const QStringList &arguments,
                                                const QString &workingDir, QByteArray *output, const QByteArray &input)
{
    QProcess process;
    process.setWorkingDirectory(workingDir);
    process.start(program, arguments);
    if (!process.waitForStarted())
        return ::testing::AssertionFailure() << program.toStdString()
                                             << " is missing: install the tools with scripts/setup";
    process.write(input);
    // A tool that reads its input to the end, as the Python script does, would wait until the
    // timeout if the channel stayed open.
    process.closeWriteChannel();
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return ::testing::AssertionFailure() << program.toStdString() << ' ' << arguments.join(QLatin1Char(' ')).toStdString()
                                             << " failed: " << process.readAllStandardError().toStdString();
    // Set only on success; after a failure the caller's buffer is unchanged.
    if (output)
        *output = process.readAllStandardOutput();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ZipFixtures::writeZips(const Archives &archives)
{
    // Indexed by Entry::Method, so the order must follow the enum: Stored 0, Deflated 1, Bzip2 2.
    // The words are the keys of the script's table.
    static const char *methods[] = {"stored", "deflated", "bzip2"};
    QJsonArray specs;
    for (const auto &[archive, entries] : archives) {
        QJsonArray list;
        // JSON cannot carry arbitrary bytes, so the data travels as base64. The mode goes as a
        // decimal number: 0100644 is sent as 33188.
        for (const Entry &entry : entries)
            list.append(QJsonObject{{QStringLiteral("name"), entry.name},
                                    {QStringLiteral("data"), QString::fromLatin1(entry.data.toBase64())},
                                    {QStringLiteral("method"), QString::fromLatin1(methods[entry.method])},
                                    {QStringLiteral("mode"), entry.mode}});
        specs.append(QJsonObject{{QStringLiteral("archive"), archive}, {QStringLiteral("entries"), list}});
    }
    // The script runs in the temporary folder, so a relative archive path would end up there.
    return runTool(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(kWriteZips)}, QDir::tempPath(), nullptr,
                   QJsonDocument(specs).toJson());
}

::testing::AssertionResult ZipFixtures::writeZip(const QString &archive, const QList<Entry> &entries)
{
    return writeZips({{archive, entries}});
}
