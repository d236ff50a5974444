/*
 * Checks KTFileManager against real files: copying, listing, telling kinds apart, removing,
 * bundled resources and keeping items out of backups. Most tests lay out a tree in a scratch
 * folder with writeTree, make one or more calls, and look at the disk afterwards through readTree
 * or single queries. Tables of cases carry a label or path into each message, so that a failure
 * names its case. The backup tests depend on what the file system supports, and probe for it
 * before they expect anything.
 */
#include "TestSupport.h"
#include "ZipFixtures.h"

#include "files/KTFileManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>

using ZipFixtures::readTree;
using ZipFixtures::Tree;
using ZipFixtures::readFile;
using ZipFixtures::writeTree;

namespace {
QString text(const char *latin1)
{
    return QString::fromLatin1(latin1);
}

// Keeps the two outcomes apart in a readable failure message: an empty list becomes "[]", no list
// at all becomes "nothing".
std::string describe(const std::optional<QStringList> &names)
{
    return names ? "[" + names->join(QLatin1Char(',')).toStdString() + "]" : "nothing";
}

// Shared with the handler below through a global, because Qt takes a plain function pointer that
// cannot carry any context.
QStringList capturedMessages;
void captureMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    capturedMessages.append(message);
}
}

// Each case starts from its own small tree, copies once and compares. "after" lists what must be
// there with its bytes, "absent" what must not; anything else found is ignored, apart from
// leftover staging files.
TEST(FileManager, CopyRules)
{
    struct Case {
        const char *label;
        Tree before;
        const char *source;
        const char *destination;
        bool expected;
        // Not the full result: in the case where b.txt is replaced, a.txt is still on disk but not
        // listed.
        Tree after;
        QStringList absent;
    };
    // Paths are relative to the case's root. A destination that is an existing folder takes a file
    // inside itself, but is replaced when the source is a folder.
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
        const QString root = TestSupport::makeTempDir(QStringLiteral("copy"));
        writeTree(root, c.before);
        const bool result = KTFileManager::copy(root + QLatin1Char('/') + text(c.source), root + QLatin1Char('/') + text(c.destination));
        EXPECT_EQ(result, c.expected) << c.label;
        const Tree now = readTree(root);
        // contains() is needed beside value(), which returns empty bytes for a missing key as
        // well; a lost folder or empty file would otherwise look right.
        for (auto it = c.after.begin(); it != c.after.end(); ++it)
            EXPECT_TRUE(now.contains(it.key()) && now.value(it.key()) == it.value()) << c.label << ": " << it.key().toStdString();
        for (const QString &path : c.absent)
            EXPECT_FALSE(KTFileManager::pathExists(root + QLatin1Char('/') + path)) << c.label << ": " << path.toStdString();
        // Looks through every path in the tree, not just the top level, since a staging item may
        // sit beside a destination deep inside. It runs for the failing copy too.
        EXPECT_FALSE(std::any_of(now.keyBegin(), now.keyEnd(), [](const QString &path) { return path.contains(QLatin1String(".tmp-")); }))
            << c.label << ": a staging file was left behind";
    }
}

TEST(FileManager, ReplacingAcrossFileSystemsCopiesThenRenames)
{
    // /dev/shm is a tmpfs on Linux machines, a different file system from the test's scratch.
    struct stat shm {}, scratch {};
    const QString here = TestSupport::makeTempDir(QStringLiteral("cross"));
    // st_dev tells file systems apart. If the two are equal a plain rename would work and the test
    // would prove nothing, so it is skipped, as it is when either stat fails.
    if (::stat("/dev/shm", &shm) != 0 || ::stat(QFile::encodeName(here).constData(), &scratch) != 0 || shm.st_dev == scratch.st_dev)
        GTEST_SKIP() << "no second file system at /dev/shm";
    // The random name keeps test runs that share /dev/shm out of each other's way.
    const QString elsewhere = QStringLiteral("/dev/shm/savorlane-") + QUuid::createUuid().toString(QUuid::Id128);
    writeTree(elsewhere, {{QStringLiteral("tree/one.txt"), "1"}, {QStringLiteral("a.txt"), "A"}});
    writeTree(here, {{QStringLiteral("old/stale.txt"), "s"}, {QStringLiteral("b.txt"), "old"}});

    // From here on the checks are EXPECT and not ASSERT, so the clean-up at the end runs even when
    // a copy goes wrong.
    EXPECT_TRUE(KTFileManager::copy(elsewhere + QStringLiteral("/a.txt"), here + QStringLiteral("/b.txt")));
    EXPECT_TRUE(KTFileManager::copy(QUrl::fromLocalFile(elsewhere + QStringLiteral("/tree")), QUrl::fromLocalFile(here + QStringLiteral("/old"))));
    // Compares the whole tree, so the stale file must be gone from the replaced folder and no
    // staging item may remain.
    EXPECT_EQ(readTree(here), (Tree{{QStringLiteral("b.txt"), "A"}, {QStringLiteral("old/"), {}}, {QStringLiteral("old/one.txt"), "1"}}));
    // This folder was made by hand outside the test's scratch area, so the test removes it itself.
    KTFileManager::removeItemAtPath(elsewhere);
}

// A path with nothing to list gives an empty list, while something that exists but is not a folder
// gives no list. Callers can therefore treat "not there yet" as empty and still notice a file in
// the way.
TEST(FileManager, ListingTellsMissingFromUnlistable)
{
    const QString root = TestSupport::makeTempDir(QStringLiteral("list"));
    writeTree(root, {{QStringLiteral("file.txt"), "f"}, {QStringLiteral("empty/"), {}}, {QStringLiteral("full/.hidden"), "h"},
                     {QStringLiteral("full/b.txt"), "b"}, {QStringLiteral("full/a/"), {}}});
    // The target does not exist, so this link can be seen itself but not followed. writeTree has
    // no notation for links, hence the direct call.
    ASSERT_EQ(::symlink("nowhere", QFile::encodeName(root + QStringLiteral("/dangling")).constData()), 0);
    struct Case {
        const char *path;
        std::optional<QStringList> expected;
    };
    // The last case also fixes the order: names come sorted, hidden ones included, and a subfolder
    // appears by name without a closing "/".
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
        // The path and the address form must agree. Both sides go through describe() so that a
        // mismatch prints the names.
        EXPECT_EQ(describe(KTFileManager::listDirPath(path)), describe(c.expected)) << c.path;
        EXPECT_EQ(describe(KTFileManager::listDirUrl(QUrl::fromLocalFile(path))), describe(c.expected)) << c.path;
    }
}

// A dangling link exists yet is neither a folder nor a file, so the existence check has to look at
// the link itself while the other two look at its target.
TEST(FileManager, KindsOfItems)
{
    const QString root = TestSupport::makeTempDir(QStringLiteral("kinds"));
    writeTree(root, {{QStringLiteral("file.txt"), "f"}, {QStringLiteral("dir/"), {}}});
    ASSERT_EQ(::symlink("nowhere", QFile::encodeName(root + QStringLiteral("/dangling")).constData()), 0);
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
    // The path part names the file that does exist under root, so only the scheme can make this
    // false.
    EXPECT_FALSE(KTFileManager::urlExists(QUrl(QStringLiteral("https://example.org") + root + QStringLiteral("/file.txt"))))
        << "only file addresses name local items";

    // True here means that something is at the path, not that it is a folder: the file is left as
    // it was. A caller that needs a folder has to ask isDirPath as well.
    EXPECT_TRUE(KTFileManager::ensureDirPath(root + QStringLiteral("/file.txt")));
    EXPECT_TRUE(KTFileManager::isFilePath(root + QStringLiteral("/file.txt"))) << "something already there is kept";
    EXPECT_TRUE(KTFileManager::ensureDirUrl(QUrl::fromLocalFile(root + QStringLiteral("/a/b/c"))));
    EXPECT_TRUE(KTFileManager::isDirPath(root + QStringLiteral("/a/b/c")));
    // Nothing can be made below a plain file, so this is a real failure, unlike the call on the
    // file itself.
    EXPECT_FALSE(KTFileManager::ensureDirPath(root + QStringLiteral("/file.txt/below"))) << "a file is in the way";
}

// Three links are removed: one to a folder given directly, one met inside a tree, and a dangling
// one. The folder two of them point to must keep its content.
TEST(FileManager, RemovingTakesLinksNotWhatTheyPointTo)
{
    const QString root = TestSupport::makeTempDir(QStringLiteral("remove"));
    writeTree(root, {{QStringLiteral("target/keep.txt"), "k"}, {QStringLiteral("tree/sub/f.txt"), "f"}});
    // Sits inside the tree removed below. A removal that followed it would delete keep.txt.
    ASSERT_EQ(::symlink(QFile::encodeName(root + QStringLiteral("/target")).constData(),
                        QFile::encodeName(root + QStringLiteral("/tree/link")).constData()), 0);
    ASSERT_EQ(::symlink("nowhere", QFile::encodeName(root + QStringLiteral("/dangling")).constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(root + QStringLiteral("/target")).constData(),
                        QFile::encodeName(root + QStringLiteral("/top-link")).constData()), 0);

    EXPECT_TRUE(KTFileManager::removeItemAtPath(root + QStringLiteral("/top-link")));
    EXPECT_TRUE(KTFileManager::removeItemAtUrl(QUrl::fromLocalFile(root + QStringLiteral("/tree"))));
    EXPECT_TRUE(KTFileManager::removeItemAtPath(root + QStringLiteral("/dangling")));
    // The full comparison shows both that the three items are gone and that the target is
    // untouched.
    EXPECT_EQ(readTree(root), (Tree{{QStringLiteral("target/"), {}}, {QStringLiteral("target/keep.txt"), "k"}}));
    // Removing what is not there counts as a failure, so a caller that only wants the item gone
    // must not take false for an error.
    EXPECT_FALSE(KTFileManager::removeItemAtPath(root + QStringLiteral("/tree"))) << "nothing is there any more";
    EXPECT_FALSE(KTFileManager::removeItemAtPath(QString()));
}

TEST(FileManager, ResourcesComeFromTheBundle)
{
    const auto path = KTFileManager::resourcePath(QStringLiteral("notes/hello.txt"));
    // An ASSERT, because the next check dereferences the optional. The result is a path in Qt's
    // resource system, which QFile opens like any other file.
    ASSERT_EQ(path, QStringLiteral(":/resources/notes/hello.txt"));
    EXPECT_EQ(readFile(*path), QByteArray("A bundled note.\n"));
    EXPECT_EQ(KTFileManager::resourceUrl(QStringLiteral("notes/hello.txt")), QUrl(QStringLiteral("qrc:/resources/notes/hello.txt")));
    // Only plain relative names are accepted. The third would lead out of the folder and back to a
    // file that exists, and the last two already start at a root; all must be refused although the
    // note itself is there.
    for (const char *name : {"notes/missing.txt", "", "../resources/notes/hello.txt", "/notes/hello.txt", ":/resources/notes/hello.txt"}) {
        EXPECT_FALSE(KTFileManager::resourcePath(text(name))) << name;
        EXPECT_TRUE(KTFileManager::resourceUrl(text(name)).isEmpty()) << name;
    }
}

namespace {
QByteArray backupAttribute(const QString &path)
{
    // Room for 16 bytes is ample for the 5 of "false". A longer value makes getxattr fail, and is
    // then reported as "(none)" just like a missing attribute.
    QByteArray value(16, '\0');
    const ssize_t length = ::getxattr(QFile::encodeName(path).constData(), "user.xdg.robots.backup", value.data(), size_t(value.size()));
    // The stored value has no terminator, so it is cut to the length returned; otherwise the
    // padding zeros would spoil the comparison.
    return length < 0 ? QByteArray("(none)") : value.left(length);
}

// Tries it out by setting an attribute and removing it again, as support depends on both the file
// system and the kernel. Its name differs from the backup mark, so probing never changes what the
// tests look for.
bool keepsUserAttributes(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder);
    if (::setxattr(path.constData(), "user.savorlane.probe", "1", 1, 0) != 0)
        return false;
    ::removexattr(path.constData(), "user.savorlane.probe");
    return true;
}

// Marking needs a file system that keeps user extended attributes. The test's scratch area
// usually does; where it does not (a tmpfs before Linux 6.6), a folder under the build tree
// stands in, and without either the tests are skipped with the reason.
class BackupExclusion : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = TestSupport::makeTempDir(QStringLiteral("backup"));
        if (keepsUserAttributes(root))
            return;
        // Remembered for the skip message, since root is about to point to the build tree.
        const QString scratch = root;
        root = TestSupport::outputDir() + QStringLiteral("/backup-") + QUuid::createUuid().toString(QUuid::Id128);
        // Set before the second probe, because gtest calls TearDown after a skip in SetUp too, and
        // the folder must be removed then as well.
        inBuildTree = QDir().mkpath(root);
        if (!keepsUserAttributes(root))
            GTEST_SKIP() << "neither the scratch folder " << scratch.toStdString() << " nor the build tree keeps user extended attributes";
    }

    void TearDown() override
    {
        // Only the folder under the build tree is removed here. The flag stays false when the
        // first scratch folder was good enough.
        if (inBuildTree)
            KTFileManager::removeItemAtPath(root);
    }

    QString root;
    bool inBuildTree = false;
};
}

// Marks one file and one folder, each twice, then checks the attribute on both and the tag file in
// the folder.
TEST_F(BackupExclusion, MarksAFileAndAFolderWithTheAttributeAndAFolderWithTheTag)
{
    writeTree(root, {{QStringLiteral("beauty.jpg"), "b"}, {QStringLiteral("Recipes/a/steps/01_still.jpg"), "s"}});
    for (const char *name : {"beauty.jpg", "Recipes"}) {
        const QString path = root + QLatin1Char('/') + text(name);
        EXPECT_TRUE(KTFileManager::addSkipBackupAttributeToItemAtURL(QUrl::fromLocalFile(path))) << name;
        EXPECT_EQ(backupAttribute(path), QByteArray("false")) << name;
        // Set-up may meet a folder that already carries the mark and its tag, so a second call has
        // to succeed too.
        EXPECT_TRUE(KTFileManager::addSkipBackupAttributeToItemAtURL(QUrl::fromLocalFile(path))) << name << ": marking again";
    }
    const QByteArray tag = readFile(root + QStringLiteral("/Recipes/CACHEDIR.TAG"));
    // This fixed first line is what backup tools look for in a CACHEDIR.TAG. Text may follow it,
    // so only the start is compared.
    EXPECT_TRUE(tag.startsWith("Signature: 8a477f597d28d172789f06886806bc55")) << tag.toStdString();
    // QMap sorts its keys by character code, which puts "Recipes/" before "beauty.jpg". The exact
    // list shows that no tag was put in the subfolders or next to the marked file.
    EXPECT_EQ(readTree(root).keys(), (QStringList{QStringLiteral("Recipes/"), QStringLiteral("Recipes/CACHEDIR.TAG"), QStringLiteral("Recipes/a/"),
                                                  QStringLiteral("Recipes/a/steps/"), QStringLiteral("Recipes/a/steps/01_still.jpg"),
                                                  QStringLiteral("beauty.jpg")}))
        << "one tag, in the marked folder only";
}

// tar --exclude-caches keeps the tag and leaves the rest of a marked folder out.
TEST_F(BackupExclusion, TarLeavesAMarkedFolderOut)
{
    writeTree(root, {{QStringLiteral("home/notes.txt"), "n"}, {QStringLiteral("home/Recipes/a/steps/01_video.m4v"), "v"}});
    ASSERT_TRUE(KTFileManager::addSkipBackupAttributeToItemAtURL(QUrl::fromLocalFile(root + QStringLiteral("/home/Recipes"))));
    // Run inside root, so names in the archive start with "home/". The archive is written beside
    // that folder and so does not become part of itself.
    ASSERT_TRUE(ZipFixtures::runTool(QStringLiteral("tar"), {QStringLiteral("-cf"), QStringLiteral("backup.tar"), QStringLiteral("--exclude-caches"), QStringLiteral("home")}, root));
    QByteArray listing;
    ASSERT_TRUE(ZipFixtures::runTool(QStringLiteral("tar"), {QStringLiteral("-tf"), QStringLiteral("backup.tar")}, root, &listing));
    QStringList names = QString::fromUtf8(listing).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // tar stores entries in the order the folder yields them, which differs between file systems.
    names.sort();
    // The marked folder and its tag are still listed, but nothing below "a" is. The unmarked notes
    // file shows that the rest of home was archived.
    EXPECT_EQ(names, (QStringList{QStringLiteral("home/"), QStringLiteral("home/Recipes/"), QStringLiteral("home/Recipes/CACHEDIR.TAG"),
                                  QStringLiteral("home/notes.txt")}));
}

// The folders set-up made hold downloads that can be fetched again; the caches folder is the
// platform's own.
TEST_F(BackupExclusion, SetUpMarksTheDownloadsAndRecipesFolders)
{
    // The fixture probed its own scratch folder, but the folders checked here lie under the data
    // root, which may be on another file system. The caches folder is probed in place of them all.
    if (!keepsUserAttributes(KTFileManager::cachesPath()))
        GTEST_SKIP() << "the data root " << TestSupport::dataRoot().toStdString() << " keeps no user extended attributes";
    for (const QString &folder : {KTFileManager::downloadsPath(), KTFileManager::recipesPath()}) {
        EXPECT_EQ(backupAttribute(folder), QByteArray("false")) << folder.toStdString();
        EXPECT_TRUE(readFile(folder + QStringLiteral("/CACHEDIR.TAG")).startsWith("Signature: 8a477f597d28d172789f06886806bc55")) << folder.toStdString();
    }
    // Shows that the mark is put on chosen folders only. The probe above removed its own attribute
    // and leaves no trace here.
    EXPECT_EQ(backupAttribute(KTFileManager::cachesPath()), QByteArray("(none)"));
}

// Each case must return false and log exactly one line, made of the item's last path component and
// the reason.
TEST(FileManager, BackupExclusionFailsAndLogsWhereItCannotMark)
{
    const QString root = TestSupport::makeTempDir(QStringLiteral("backup"));
    // tmpfs keeps user attributes since Linux 6.6; sysfs never does.
    struct statfs sys {};
    // Both the path and the file system type are checked, since a container may have no sysfs at
    // /sys/kernel; that case is then left out.
    const bool haveSysfs = ::statfs("/sys/kernel", &sys) == 0 && sys.f_type == SYSFS_MAGIC;
    struct Case {
        const char *situation;
        QUrl url;
        const char *logged;
    };
    const Case cases[] = {
        {"a missing item", QUrl::fromLocalFile(root + QStringLiteral("/gone.mov")), "Error excluding gone.mov from backup No such file or directory"},
        {"not a file address", QUrl(QStringLiteral("https://example.org/beauty.jpg")), "Error excluding beauty.jpg from backup Not a local file"},
        {"a file system without user attributes", QUrl::fromLocalFile(QStringLiteral("/sys/kernel")),
         "Error excluding kernel from backup Operation not supported"},
    };
    for (const Case &c : cases) {
        if (c.url.path() == QLatin1String("/sys/kernel") && !haveSysfs)
            continue;
        // Messages from an earlier case would otherwise be counted in this one.
        capturedMessages.clear();
        // The handler is swapped for the one call and put back before the checks, so messages
        // logged elsewhere in the test are neither captured nor swallowed.
        const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
        const bool marked = KTFileManager::addSkipBackupAttributeToItemAtURL(c.url);
        qInstallMessageHandler(previous);
        EXPECT_FALSE(marked) << c.situation;
        // Compares the whole list, so a second message or a missing one fails as well as a wrong
        // text.
        EXPECT_EQ(capturedMessages, QStringList{text(c.logged)}) << c.situation;
    }
}
