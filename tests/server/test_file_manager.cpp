/*
 * Checks KTFileManager on real files in scratch directories: a test writes a Tree, makes its calls
 * and then compares the disk with what it expects. A Tree maps relative paths to contents, and a
 * path ending in a slash stands for a folder, with empty content. Several tests run a table of
 * cases, and some ask the same question by path and by URL. Symbolic links, a second file system
 * and Qt's message handler are brought in where plain files would not show the difference.
 */
#include "TestSupport.h"
#include "ZipFixtures.h"

#include "files/KTFileManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <sys/stat.h>

using ZipFixtures::readTree;
using ZipFixtures::Tree;
using ZipFixtures::readFile;
using ZipFixtures::writeTree;

namespace {
// Lets the case tables hold plain literals; the bytes are read as Latin-1, so names in the tables
// should stay within it.
QString text(const char *latin1)
{
    return QString::fromLatin1(latin1);
}

// Keeps a folder that cannot be listed apart from an empty one, as "nothing" against "[]", and
// makes a failed comparison readable. The names .hidden, a and b.txt become "[.hidden,a,b.txt]".
std::string describe(const std::optional<QStringList> &names)
{
    return names ? "[" + names->join(QLatin1Char(',')).toStdString() + "]" : "nothing";
}

// Lives outside the test because Qt takes a plain function as its message handler, which cannot
// carry state of its own. It has to be cleared before each capture.
QStringList capturedMessages;
void captureMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    capturedMessages.append(message);
}
}

TEST(FileManager, CopyRules)
{
    // The after tree names entries that must be present with that content, not the whole result,
    // so other entries may exist unnoticed. Whatever has to be gone must be listed in absent.
    struct Case {
        const char *label;
        Tree before;
        const char *source;
        const char *destination;
        bool expected;
        Tree after;
        QStringList absent;
    };
    const Case cases[] = {
        {"a file onto a folder lands inside it, the source stays",
         {{text("a.txt"), "A"}, {text("box/"), {}}}, "a.txt", "box", true,
         {{text("box/a.txt"), "A"}, {text("a.txt"), "A"}}, {}},
        {"a file onto a file replaces it",
         {{text("a.txt"), "A"}, {text("b.txt"), "old"}}, "a.txt", "b.txt", true, {{text("b.txt"), "A"}}, {}},
        {"a file onto a folder holding that name replaces the one inside",
         {{text("a.txt"), "A"}, {text("box/a.txt"), "old"}, {text("box/keep.txt"), "k"}}, "a.txt", "box", true,
         {{text("box/a.txt"), "A"}, {text("box/keep.txt"), "k"}}, {}},
        {"a file replaces a folder of its name inside the destination folder",
         {{text("a.txt"), "A"}, {text("box/a.txt/inner.txt"), "i"}}, "a.txt", "box", true, {{text("box/a.txt"), "A"}}, {}},
        {"missing parents are created",
         {{text("a.txt"), "A"}}, "a.txt", "new/deep/a2.txt", true, {{text("new/deep/a2.txt"), "A"}, {text("a.txt"), "A"}}, {}},
        {"a missing source creates nothing", {}, "missing.txt", "new/x.txt", false, {}, {text("new")}},
        {"a folder is copied whole, hidden entries and empty folders included",
         {{text("tree/one.txt"), "1"}, {text("tree/sub/.two"), "2"}, {text("tree/empty/"), {}}}, "tree", "copy", true,
         {{text("copy/one.txt"), "1"}, {text("copy/sub/.two"), "2"}, {text("copy/empty/"), {}}, {text("tree/one.txt"), "1"}}, {}},
        {"a folder replaces a folder that is not empty",
         {{text("tree/one.txt"), "1"}, {text("old/stale.txt"), "s"}}, "tree", "old", true, {{text("old/one.txt"), "1"}},
         {text("old/stale.txt")}},
        {"a folder replaces a file", {{text("tree/one.txt"), "1"}, {text("old.txt"), "x"}}, "tree", "old.txt", true,
         {{text("old.txt/one.txt"), "1"}}, {}},
    };
    for (const Case &c : cases) {
        // A new root for each case keeps the leftovers of one copy from changing the outcome of
        // the next.
        const QString root = TestSupport::makeTempDir(QStringLiteral("copy"));
        writeTree(root, c.before);
        const bool result = KTFileManager::copy(root + QLatin1Char('/') + text(c.source), root + QLatin1Char('/') + text(c.destination));
        EXPECT_EQ(result, c.expected) << c.label;
        const Tree now = readTree(root);
        // Presence is tested apart from content because value() gives an empty array for an
        // unknown key. A missing "box/" would otherwise equal the empty content expected of a
        // folder.
        for (auto it = c.after.begin(); it != c.after.end(); ++it)
            EXPECT_TRUE(now.contains(it.key()) && now.value(it.key()) == it.value()) << c.label << ": " << it.key().toStdString();
        for (const QString &path : c.absent)
            EXPECT_FALSE(KTFileManager::pathExists(root + QLatin1Char('/') + path)) << c.label << ": " << path.toStdString();
        // Runs for the refused copy as well as the successful ones, so a failure must not leave a
        // partly written item behind either.
        EXPECT_FALSE(std::any_of(now.keyBegin(), now.keyEnd(), [](const QString &path) { return path.contains(QLatin1String(".tmp-")); }))
            << c.label << ": a staging file was left behind";
    }
}

TEST(FileManager, ReplacingAcrossFileSystemsCopiesThenRenames)
{
    // /dev/shm is a tmpfs on Linux machines, a different file system from the test's scratch.
    struct stat shm {}, scratch {};
    const QString here = TestSupport::makeTempDir(QStringLiteral("cross"));
    // Equal device numbers mean one file system, where a plain rename would do and the case under
    // test would not arise. The skip leaves the test here, before anything is written to /dev/shm.
    if (::stat("/dev/shm", &shm) != 0 || ::stat(QFile::encodeName(here).constData(), &scratch) != 0 || shm.st_dev == scratch.st_dev)
        GTEST_SKIP() << "no second file system at /dev/shm";
    // This folder lies outside the test's scratch directory, so a random name keeps parallel runs
    // apart and the test has to remove it itself at the end.
    const QString elsewhere = QStringLiteral("/dev/shm/savorlane-") + QUuid::createUuid().toString(QUuid::Id128);
    writeTree(elsewhere, {{QStringLiteral("tree/one.txt"), "1"}, {QStringLiteral("a.txt"), "A"}});
    writeTree(here, {{QStringLiteral("old/stale.txt"), "s"}, {QStringLiteral("b.txt"), "old"}});

    EXPECT_TRUE(KTFileManager::copy(elsewhere + QStringLiteral("/a.txt"), here + QStringLiteral("/b.txt")));
    EXPECT_TRUE(KTFileManager::copy(QUrl::fromLocalFile(elsewhere + QStringLiteral("/tree")), QUrl::fromLocalFile(here + QStringLiteral("/old"))));
    // Compares the whole tree, unlike CopyRules: stale.txt must be gone from the replaced folder,
    // and no staging entry may remain beside it.
    EXPECT_EQ(readTree(here), (Tree{{QStringLiteral("b.txt"), "A"}, {QStringLiteral("old/"), {}}, {QStringLiteral("old/one.txt"), "1"}}));
    // The checks above are expectations, not assertions, so a failing one still lets the test
    // reach this clean-up.
    KTFileManager::removeItemAtPath(elsewhere);
}

TEST(FileManager, ListingTellsMissingFromUnlistable)
{
    const QString root = TestSupport::makeTempDir(QStringLiteral("list"));
    writeTree(root, {{QStringLiteral("file.txt"), "f"}, {QStringLiteral("empty/"), {}}, {QStringLiteral("full/.hidden"), "h"},
                     {QStringLiteral("full/b.txt"), "b"}, {QStringLiteral("full/a/"), {}}});
    // The link's target does not exist. Listing follows the link, so it counts as missing and
    // gives an empty list, not the refusal a regular file gets.
    ASSERT_EQ(::symlink("nowhere", QFile::encodeName(root + QStringLiteral("/dangling")).constData()), 0);
    struct Case {
        const char *path;
        std::optional<QStringList> expected;
    };
    // An empty list covers both an absent folder and an empty one; no list at all means something
    // is there that is not a folder. The last row also fixes the form of the names: sorted, hidden
    // ones included, and folders without a trailing slash.
    const Case cases[] = {
        {"missing", QStringList()},
        {"missing/deeper", QStringList()},
        {"dangling", QStringList()},
        {"file.txt", std::nullopt},
        {"empty", QStringList()},
        {"full", QStringList{QStringLiteral(".hidden"), QStringLiteral("a"), QStringLiteral("b.txt")}},
    };
    for (const Case &c : cases) {
        const QString path = root + QLatin1Char('/') + text(c.path);
        EXPECT_EQ(describe(KTFileManager::listDirPath(path)), describe(c.expected)) << c.path;
        EXPECT_EQ(describe(KTFileManager::listDirUrl(QUrl::fromLocalFile(path))), describe(c.expected)) << c.path;
    }
}

TEST(FileManager, KindsOfItems)
{
    const QString root = TestSupport::makeTempDir(QStringLiteral("kinds"));
    writeTree(root, {{QStringLiteral("file.txt"), "f"}, {QStringLiteral("dir/"), {}}});
    ASSERT_EQ(::symlink("nowhere", QFile::encodeName(root + QStringLiteral("/dangling")).constData()), 0);
    // A dangling link exists yet is neither folder nor file: existence looks at the link itself,
    // while the kind is asked of its target. Code must not conclude from two false kinds that the
    // path is free.
    struct Case {
        const char *path;
        bool exists, isDir, isFile;
    };
    const Case cases[] = {
        {"file.txt", true, false, true},
        {"dir", true, true, false},
        {"dangling", true, false, false},
        {"missing", false, false, false},
    };
    for (const Case &c : cases) {
        const QUrl url = QUrl::fromLocalFile(root + QLatin1Char('/') + text(c.path));
        EXPECT_EQ(KTFileManager::urlExists(url), c.exists) << c.path;
        EXPECT_EQ(KTFileManager::isDirUrl(url), c.isDir) << c.path;
        EXPECT_EQ(KTFileManager::isFileUrl(url), c.isFile) << c.path;
    }
    // The path part names a file that does exist, so only the scheme can make this false.
    EXPECT_FALSE(KTFileManager::urlExists(QUrl(QStringLiteral("https://example.org") + root + QStringLiteral("/file.txt"))))
        << "only file addresses name local items";

    // True here means that something is at the path, not that it is a folder. A caller that must
    // have a folder needs isDirPath() as well.
    EXPECT_TRUE(KTFileManager::ensureDirPath(root + QStringLiteral("/file.txt")));
    EXPECT_TRUE(KTFileManager::isFilePath(root + QStringLiteral("/file.txt"))) << "something already there is kept";
    EXPECT_TRUE(KTFileManager::ensureDirUrl(QUrl::fromLocalFile(root + QStringLiteral("/a/b/c"))));
    EXPECT_TRUE(KTFileManager::isDirPath(root + QStringLiteral("/a/b/c")));
    EXPECT_FALSE(KTFileManager::ensureDirPath(root + QStringLiteral("/file.txt/below"))) << "a file is in the way";
}

TEST(FileManager, RemovingTakesLinksNotWhatTheyPointTo)
{
    const QString root = TestSupport::makeTempDir(QStringLiteral("remove"));
    writeTree(root, {{QStringLiteral("target/keep.txt"), "k"}, {QStringLiteral("tree/sub/f.txt"), "f"}});
    // One link sits inside the tree to be removed and another at the top, both leading to target,
    // so the recursive and the direct removal are each put to the test.
    ASSERT_EQ(::symlink(QFile::encodeName(root + QStringLiteral("/target")).constData(),
                        QFile::encodeName(root + QStringLiteral("/tree/link")).constData()), 0);
    ASSERT_EQ(::symlink("nowhere", QFile::encodeName(root + QStringLiteral("/dangling")).constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(root + QStringLiteral("/target")).constData(),
                        QFile::encodeName(root + QStringLiteral("/top-link")).constData()), 0);

    EXPECT_TRUE(KTFileManager::removeItemAtPath(root + QStringLiteral("/top-link")));
    EXPECT_TRUE(KTFileManager::removeItemAtUrl(QUrl::fromLocalFile(root + QStringLiteral("/tree"))));
    // An existence check that followed the link would find nothing here and report failure.
    EXPECT_TRUE(KTFileManager::removeItemAtPath(root + QStringLiteral("/dangling")));
    // If either removal had gone through a link, keep.txt would be missing from this listing.
    EXPECT_EQ(readTree(root), (Tree{{QStringLiteral("target/"), {}}, {QStringLiteral("target/keep.txt"), "k"}}));
    EXPECT_FALSE(KTFileManager::removeItemAtPath(root + QStringLiteral("/tree"))) << "nothing is there any more";
    EXPECT_FALSE(KTFileManager::removeItemAtPath(QString()));
}

TEST(FileManager, ResourcesComeFromTheBundle)
{
    const auto path = KTFileManager::resourcePath(QStringLiteral("notes/hello.txt"));
    // An assertion, because the optional is dereferenced on the next line.
    ASSERT_EQ(path, QStringLiteral(":/resources/notes/hello.txt"));
    EXPECT_EQ(readFile(*path), QByteArray("A bundled note.\n"));
    EXPECT_EQ(KTFileManager::resourceUrl(QStringLiteral("notes/hello.txt")), QUrl(QStringLiteral("qrc:/resources/notes/hello.txt")));
    // The name starting with ../resources leads back to a bundled file once resolved, so it has to
    // be refused for its form, not because nothing is found. The path form answers with no value,
    // the URL form with an empty URL.
    for (const char *name : {"notes/missing.txt", "", "../resources/notes/hello.txt", "/notes/hello.txt", ":/resources/notes/hello.txt"}) {
        EXPECT_FALSE(KTFileManager::resourcePath(text(name))) << name;
        EXPECT_TRUE(KTFileManager::resourceUrl(text(name)).isEmpty()) << name;
    }
}

TEST(FileManager, BackupExclusionReportsAMissingItem)
{
    const QString root = TestSupport::makeTempDir(QStringLiteral("backup"));
    writeTree(root, {{QStringLiteral("beauty.jpg"), "b"}});
    EXPECT_TRUE(KTFileManager::addSkipBackupAttributeToItemAtURL(QUrl::fromLocalFile(root + QStringLiteral("/beauty.jpg"))));

    capturedMessages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
    const bool missing = KTFileManager::addSkipBackupAttributeToItemAtURL(QUrl::fromLocalFile(root + QStringLiteral("/gone.mov")));
    // The handler is global to the process, so it is put back straight after the one call being
    // watched and before any assertion can leave the test.
    qInstallMessageHandler(previous);
    EXPECT_FALSE(missing);
    ASSERT_EQ(capturedMessages.size(), 1);
    // The message carries the bare file name, not the full path, followed by the system's text for
    // a missing file.
    EXPECT_EQ(capturedMessages.first(), QStringLiteral("Error excluding gone.mov from backup No such file or directory"));
}
