#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// Builds the archives the unpacking tests read, with the real tools at test time.
namespace ZipFixtures {
// Relative path to bytes; a path ending in "/" is a folder.
using Tree = QMap<QString, QByteArray>;

QByteArray randomBytes(qsizetype size, quint32 seed);
// The file's bytes, or nothing when it cannot be read.
QByteArray readFile(const QString &path);
void writeTree(const QString &root, const Tree &tree);
// Everything below `root`, folders included; links are listed as "name@" with their target.
Tree readTree(const QString &root);

// Runs a tool (found on PATH) in `workingDir`; fails with the tool's output, or with a hint
// when the tool is missing. `output` receives its standard output.
::testing::AssertionResult runTool(const QString &program, const QStringList &arguments, const QString &workingDir,
                                   QByteArray *output = nullptr, const QByteArray &input = {});

// An entry written with Python's zipfile, any name and mode allowed.
struct Entry {
    QString name;
    QByteArray data;
    enum Method { Stored, Deflated, Bzip2 } method = Deflated;
    // The unix mode in the high 16 bits of the external attributes (0100644: a plain file).
    int mode = 0100644;
};
// Archive path to entries; one Python run writes them all, as it is slow to start.
using Archives = QList<std::pair<QString, QList<Entry>>>;
::testing::AssertionResult writeZips(const Archives &archives);
::testing::AssertionResult writeZip(const QString &archive, const QList<Entry> &entries);
}
