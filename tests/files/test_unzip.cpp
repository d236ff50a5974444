/*
 * Checks what unpacking an archive leaves on disk, for good, hostile and damaged archives and for
 * writes that run out of room. Archives are built at test time by real tools, some are then
 * changed byte by byte, and KTFileManager unpacks them into a folder below the test's own work
 * folder. The result is read back as a tree of paths and bytes and compared with the expected one.
 * Success merges the archive into the destination and keeps files it does not name. In the failure
 * tests the destination must be gone afterwards, along with whatever it held before.
 */
#include "TestSupport.h"
#include "ZipFixtures.h"

#include "files/KTFileManager.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <csignal>
#include <functional>
#include <sys/resource.h>

using namespace ZipFixtures;

namespace {
// Decodes as UTF-8, since a Latin-1 reading would turn each accented letter of "crème brûlée.txt"
// into two characters.
QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Returns void because ASSERT needs it. A failed ASSERT leaves just this function, so the caller
// runs on unless it asks HasFatalFailure().
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The names in a folder, comma-separated, for readable failures.
std::string listing(const QString &folder)
{
    // A folder that cannot be listed gives "<unlistable>" and an empty one gives "", so a test
    // expecting "" also proves that the folder still exists.
    const auto names = KTFileManager::listDirPath(folder);
    return names ? names->join(QLatin1Char(',')).toStdString() : "<unlistable>";
}

// Names that differ, then the bytes of each path both hold, so a failure says where.
void expectSameTree(const Tree &actual, const Tree &expected, const std::string &label)
{
    // Both directions are collected before reporting, so one failure names each path that is
    // missing or unexpected. The checks are EXPECTs, which lets a loop over several archives go on
    // to the next one.
    QStringList missing, extra;
    for (const QString &path : expected.keys())
        if (!actual.contains(path))
            missing.append(path);
    for (const QString &path : actual.keys())
        if (!expected.contains(path))
            extra.append(path);
    EXPECT_TRUE(missing.isEmpty() && extra.isEmpty())
        << label << ": missing " << missing.join(QLatin1Char(',')).toStdString() << "; unexpected " << extra.join(QLatin1Char(',')).toStdString();
    // Paths absent from the actual tree are passed over here, as they were reported above.
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_TRUE(!actual.contains(it.key()) || actual.value(it.key()) == it.value()) << label << ": bytes of " << it.key().toStdString();
}

// A small class package: incompressible media, compressible text, a hidden file, a name
// outside ASCII and an empty folder.
Tree classPackage()
{
    // The two images use different seeds, so mixed-up contents would show. The notes come to 27 *
    // 4000 = 108000 bytes of repeated text. No file lies in "empty/", so it can appear after
    // unpacking only through an entry of its own.
    return {
        {text("beauty.jpg"), randomBytes(200 * 1024, 1)},
        {text("steps/"), {}},
        {text("steps/01_still.jpg"), randomBytes(50 * 1024, 2)},
        {text("steps/01_notes.txt"), QByteArray("Whisk the eggs until pale.\n").repeated(4000)},
        {text(".hidden"), "h"},
        {text("crème brûlée.txt"), "caramelise"},
        {text("empty/"), {}},
    };
}

// Zip headers store numbers with the low byte first: 10 27 00 00 reads as 10000. The caller must
// keep offset + 4 within the array.
quint32 le32(const QByteArray &bytes, qsizetype offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

// Changes a header field in place and leaves the archive's length as it was, so the other offsets
// stay valid.
void addToLe32(QByteArray &bytes, qsizetype offset, quint32 delta)
{
    qToLittleEndian<quint32>(le32(bytes, offset) + delta, bytes.data() + offset);
}

class Unzip : public ::testing::Test
{
protected:
    // A new folder for each test, set before path() is used, since path() builds on it.
    void SetUp() override { work = TestSupport::makeTempDir(QStringLiteral("unzip")); }
    QString path(const QString &relative) const { return work + QLatin1Char('/') + relative; }

    QString work;
};
}

TEST_F(Unzip, ArchivesFromRealToolsUnpackToTheSameBytes)
{
    const QString source = path(QStringLiteral("source"));
    writeTree(source, classPackage());
    // Run with the source folder as working directory. Folders are written as well as files,
    // otherwise the empty one would be lost from the archive.
    const QString pythonZip = QStringLiteral(R"(import os, sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as archive:
    for folder, dirs, files in os.walk("."):
        for name in dirs + files:
            archive.write(os.path.join(folder, name))
)");
    struct Tool {
        const char *label;
        const char *program;
        QStringList arguments;
        QByteArray mustContain;
    };
    // Stands for the archive's path until the loop fills it in. The replacement works inside
    // strings and heeds case, so the Python script's own "archive" is left alone.
    const QString archive = QStringLiteral("ARCHIVE");
    // Rows with {} for mustContain pass that check with any archive; the forced Zip64 row alone
    // asks for a marker.
    const Tool tools[] = {
        {"Info-ZIP, stored", "zip", {QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("-0"), archive, QStringLiteral(".")}, {}},
        {"Info-ZIP, deflated", "zip", {QStringLiteral("-q"), QStringLiteral("-r"), archive, QStringLiteral(".")}, {}},
        // The Zip64 end of central directory record proves the fixture really is Zip64.
        {"Info-ZIP, forced Zip64", "zip", {QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("-fz"), archive, QStringLiteral(".")},
         QByteArray("PK\x06\x06", 4)},
        {"Python zipfile, deflated", "python3", {QStringLiteral("-c"), pythonZip, archive}, {}},
        {"bsdtar", "bsdtar", {QStringLiteral("--format"), QStringLiteral("zip"), QStringLiteral("-cf"), archive, QStringLiteral(".")}, {}},
    };
    int index = 0;
    for (const Tool &tool : tools) {
        // The archive lies beside the source folder, not in it, so a tool cannot pack its own
        // output. Neither out-N nor its recipe folder exists yet, so the unpacker has to make
        // both.
        const QString zip = path(QStringLiteral("made-%1.zip").arg(++index));
        const QString destination = path(QStringLiteral("out-%1/recipe").arg(index));
        QStringList arguments = tool.arguments;
        arguments.replaceInStrings(archive, zip);
        ASSERT_TRUE(runTool(QString::fromLatin1(tool.program), arguments, source)) << tool.label;
        EXPECT_TRUE(readFile(zip).contains(tool.mustContain)) << tool.label;
        EXPECT_TRUE(KTFileManager::unzipPath(zip, destination)) << tool.label;
        expectSameTree(readTree(destination), readTree(source), tool.label);
    }
}

TEST_F(Unzip, AnEntryStreamedFromStandardInputUnpacks)
{
    // 19 * 5000 = 95000 bytes of text followed by 70000 random ones, so the streamed entry has a
    // part that compresses well and a part that hardly does.
    const QByteArray data = QByteArray("Fold in the flour.\n").repeated(5000) + randomBytes(70000, 3);
    QByteArray archive;
    // The first "-" sends the archive to standard output and the second reads the entry from
    // standard input. Info-ZIP names such an entry "-", hence the file read back at the end.
    ASSERT_TRUE(runTool(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-"), QStringLiteral("-")}, work, &archive, data));
    // A local file header has 30 fixed bytes; the check makes reading its flags at offset 6 valid.
    ASSERT_GT(archive.size(), 30);
    ASSERT_TRUE(archive.at(6) & 0x08) << "the sizes follow the data in a data descriptor";
    writeFile(path(QStringLiteral("stdin.zip")), archive);

    const QString destination = path(QStringLiteral("out"));
    ASSERT_TRUE(KTFileManager::unzipUrl(QUrl::fromLocalFile(path(QStringLiteral("stdin.zip"))), QUrl::fromLocalFile(destination)));
    EXPECT_EQ(readFile(destination + QStringLiteral("/-")), data);
}

TEST_F(Unzip, HostileEntriesAreRefusedAndNothingLandsOutside)
{
    const QString outside = path(QStringLiteral("outside"));
    writeTree(outside, {{QStringLiteral("secret.txt"), "secret"}});
    // Comes first in each hostile archive, so a refusal must also leave no trace of a harmless
    // entry.
    const Entry good{QStringLiteral("ok.txt"), "fine"};
    const auto hostile = [&](const QString &name) { return QList<Entry>{good, {name, "evil"}}; };
    // Mode 0120777 marks a symbolic link, and the entry's data is the link's target.
    const auto link = [](const char *name, const QString &target) { return Entry{text(name), target.toUtf8(), Entry::Stored, 0120777}; };
    struct Case {
        std::string label;
        QList<Entry> entries;
    };
    QList<Case> cases;
    // Some of these would not leave the destination on Unix: "a/../b.txt" resolves to b.txt inside
    // it, and a backslash is an ordinary character in a name there. They must be refused all the
    // same.
    for (const char *name : {"../x.txt", "a/../../x.txt", "a/../b.txt", "./../x.txt", "..\\win.txt", "a\\..\\..\\x.txt", "..",
                             "ok/../../../outside/x.txt", "C:/x.txt", "C:x.txt", "\\x.txt", "/x.txt"})
        cases.append({name, hostile(text(name))});
    cases.append({"an absolute name into the outside folder", hostile(outside + QStringLiteral("/abs.txt"))});
    cases.append({"a link to a folder outside, then a file through it",
                  {good, link("steps", outside), {QStringLiteral("steps/evil.txt"), "evil"}}});
    cases.append({"a relative link that climbs out, then a file through it",
                  {good, link("up", QStringLiteral("../../outside")), {QStringLiteral("up/evil.txt"), "evil"}}});
    // No file is written through this link; the link itself is reason enough to refuse.
    cases.append({"a link alone", {good, link("beauty.jpg", outside + QStringLiteral("/secret.txt"))}});

    Archives archives;
    // Numbered from 1 in the order of the cases, which the loop below relies on when it rebuilds
    // the names.
    for (const Case &c : cases)
        archives.append({path(QStringLiteral("hostile-%1.zip").arg(archives.size() + 1)), c.entries});
    ASSERT_TRUE(writeZips(archives));
    const QString destination = path(QStringLiteral("home/recipes/dest"));
    // The parent folders exist before the first snapshot, so they cannot show up as a difference.
    QDir().mkpath(path(QStringLiteral("home/recipes")));
    int index = 0;
    for (const Case &c : cases) {
        const QString archive = path(QStringLiteral("hostile-%1.zip").arg(++index));
        // Covers the whole work folder, so a stray file, a changed secret.txt or a leftover
        // unpacking folder would show. For example, "../x.txt" would land in home/recipes, which
        // the snapshot includes.
        const Tree before = readTree(work);
        EXPECT_FALSE(KTFileManager::unzipPath(archive, destination)) << c.label;
        EXPECT_FALSE(KTFileManager::pathExists(destination)) << c.label;
        expectSameTree(readTree(work), before, c.label);
    }
}

TEST_F(Unzip, LinksAlreadyInTheDestinationAreReplacedNotFollowed)
{
    const QString outside = path(QStringLiteral("outside"));
    writeTree(outside, {{QStringLiteral("secret.txt"), "secret"}});
    const QString destination = path(QStringLiteral("dest"));
    QDir().mkpath(destination);
    // If followed, this link would put 01.txt into the outside folder, and the next one would
    // overwrite secret.txt with "new beauty".
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(destination + QStringLiteral("/steps")).constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(outside + QStringLiteral("/secret.txt")).constData(),
                        QFile::encodeName(destination + QStringLiteral("/beauty.jpg")).constData()), 0);
    const QString archive = path(QStringLiteral("package.zip"));
    ASSERT_TRUE(writeZip(archive, {{QStringLiteral("steps/01.txt"), "step"}, {QStringLiteral("beauty.jpg"), "new beauty"}}));

    EXPECT_TRUE(KTFileManager::unzipPath(archive, destination));
    expectSameTree(readTree(outside), {{QStringLiteral("secret.txt"), "secret"}}, "the outside folder");
    // readTree() lists a link as "name@", so the plain names here prove that a real folder and a
    // real file took the links' places.
    expectSameTree(readTree(destination),
                   {{QStringLiteral("steps/"), {}}, {QStringLiteral("steps/01.txt"), "step"}, {QStringLiteral("beauty.jpg"), "new beauty"}},
                   "the destination");
}

TEST_F(Unzip, DamagedArchivesLeaveNoDestination)
{
    const QByteArray big = randomBytes(100 * 1024, 4);
    const QByteArray notes = QByteArray("Season, then rest the meat.\n").repeated(3000);
    // Finds the content by its first 64 bytes, so it suits stored entries, whose bytes lie in the
    // archive unchanged. For the 102400-byte big.bin the flipped bit is in byte 51200 of the data;
    // no length changes.
    const auto flipInside = [&](const QString &archive, const QByteArray &content) {
        QByteArray bytes = readFile(archive);
        const qsizetype at = bytes.indexOf(content.left(64));
        ASSERT_GE(at, 0);
        bytes[at + content.size() / 2] = char(bytes[at + content.size() / 2] ^ 0x01);
        writeFile(archive, bytes);
    };
    const Entry ok{QStringLiteral("ok.txt"), "fine"};
    // `entries` are written first (all with one Python run), then `make` damages or builds.
    struct Case {
        const char *label;
        QList<Entry> entries;
        // May be empty: the Bzip2 row needs just its entries, and the last row has neither entries
        // nor a function, so its archive is never created.
        std::function<void(const QString &archive)> make;
    };
    // The truncated row loses 20000 bytes, which takes the directory at the archive's end and part
    // of big.bin's data with it.
    const Case cases[] = {
        {"a stored entry with a flipped byte, caught only by the CRC at the end",
         {ok, {QStringLiteral("big.bin"), big, Entry::Stored}}, [&](const QString &archive) { flipInside(archive, big); }},
        {"a Zip64 entry with a flipped byte, whose CRC minizip leaves unchecked", {},
         [&](const QString &archive) {
             writeTree(path(QStringLiteral("plain64")), {{QStringLiteral("big.bin"), big}});
             ASSERT_TRUE(runTool(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-0"), QStringLiteral("-fz"), archive,
                                                         QStringLiteral("big.bin")}, path(QStringLiteral("plain64"))));
             flipInside(archive, big);
         }},
        {"a deflated entry with a flipped byte", {{QStringLiteral("notes.txt"), notes}},
         [&](const QString &archive) {
             QByteArray bytes = readFile(archive);
             // The data follows 30 fixed bytes, the name and the extra field, whose lengths are at
             // offsets 26 and 28. With the 9-byte name "notes.txt" and no extra field it starts at
             // 39.
             const qsizetype data = 30 + qFromLittleEndian<quint16>(bytes.constData() + 26) + qFromLittleEndian<quint16>(bytes.constData() + 28);
             // Offset 18 holds the compressed size, so this lands halfway through the deflated
             // data.
             const qsizetype at = data + qsizetype(le32(bytes, 18) / 2);
             bytes[at] = char(bytes[at] ^ 0x10);
             writeFile(archive, bytes);
         }},
        {"a stream that ends before its declared size", {{QStringLiteral("notes.txt"), notes}},
         [&](const QString &archive) {
             QByteArray bytes = readFile(archive);
             // Raises the uncompressed size by one, here in the local header and next in the
             // central directory, so the two still agree. The text has 28 * 3000 = 84000 bytes but
             // 84001 are declared, which shows only once the stream ends.
             addToLe32(bytes, 22, 1);
             addToLe32(bytes, bytes.indexOf(QByteArray("PK\x01\x02", 4)) + 24, 1);
             writeFile(archive, bytes);
         }},
        {"a truncated archive", {ok, {QStringLiteral("big.bin"), big, Entry::Stored}},
         [&](const QString &archive) { writeFile(archive, readFile(archive).chopped(20000)); }},
        {"an encrypted entry", {},
         [&](const QString &archive) {
             writeTree(path(QStringLiteral("plain")), {{QStringLiteral("ok.txt"), "fine"}});
             ASSERT_TRUE(runTool(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-P"), QStringLiteral("secret"), archive,
                                                         QStringLiteral("ok.txt")}, path(QStringLiteral("plain"))));
         }},
        {"an entry compressed with a method the unpacker lacks", {ok, {QStringLiteral("notes.txt"), notes, Entry::Bzip2}}, {}},
        {"not an archive", {}, [&](const QString &archive) { writeFile(archive, "PK but not really"); }},
        {"no archive at all", {}, {}},
    };
    const auto archiveOf = [&](int index) { return path(QStringLiteral("damaged-%1.zip").arg(index)); };
    Archives archives;
    // Rows without entries are skipped but keep their index, so archiveOf(i) names the same file
    // here and in the loop below.
    for (int i = 0; i < int(std::size(cases)); ++i)
        if (!cases[i].entries.isEmpty())
            archives.append({archiveOf(i), cases[i].entries});
    ASSERT_TRUE(writeZips(archives));

    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case &c = cases[i];
        if (c.make)
            c.make(archiveOf(i));
        // An ASSERT that fails inside make() leaves only that lambda. Without this check the loop
        // would go on with an archive that was not damaged as meant.
        if (::testing::Test::HasFatalFailure())
            return;
        const QString parent = path(QStringLiteral("case-%1").arg(i));
        const QString destination = parent + QStringLiteral("/dest");
        // The destination starts with files in it, so the checks below show that a failed unpack
        // takes the earlier contents away too.
        writeTree(destination, {{QStringLiteral("beauty.jpg"), "still"}, {QStringLiteral("loop.mov"), "loop"}});
        EXPECT_FALSE(KTFileManager::unzipPath(archiveOf(i), destination)) << c.label;
        EXPECT_FALSE(KTFileManager::pathExists(destination)) << c.label;
        EXPECT_EQ(listing(parent), "") << c.label << ": nothing is left next to it";
    }
}

TEST_F(Unzip, AGoodUnpackKeepsWhatWasThere)
{
    const QString parent = path(QStringLiteral("recipes"));
    const QString destination = parent + QStringLiteral("/spring/pea/soup");
    const QByteArray still = randomBytes(30000, 5);
    writeTree(destination, {{QStringLiteral("beauty.jpg"), still}, {QStringLiteral("loop.mov"), "loop"},
                            {QStringLiteral("steps/01_notes.txt"), "old notes"}});
    const QString archive = path(QStringLiteral("package.zip"));
    ASSERT_TRUE(writeZip(archive, {{QStringLiteral("steps/01_notes.txt"), "new notes"},
                                   {QStringLiteral("steps/02_still.jpg"), randomBytes(20000, 6), Entry::Stored},
                                   {QStringLiteral("recipe.json"), "{}"}}));

    ASSERT_TRUE(KTFileManager::unzipPath(archive, destination));
    // Files the archive does not name stay, 01_notes.txt gets the new text, and 02_still.jpg is
    // compared with bytes made again from the same size and seed.
    expectSameTree(readTree(destination),
                   {{QStringLiteral("beauty.jpg"), still}, {QStringLiteral("loop.mov"), "loop"}, {QStringLiteral("steps/"), {}},
                    {QStringLiteral("steps/01_notes.txt"), "new notes"}, {QStringLiteral("steps/02_still.jpg"), randomBytes(20000, 6)},
                    {QStringLiteral("recipe.json"), "{}"}},
                   "the recipe folder");
    EXPECT_EQ(listing(parent + QStringLiteral("/spring/pea")), "soup") << "the unpacking folder is gone";
}

TEST_F(Unzip, AFullDiskLeavesNoDestination)
{
    const QString archive = path(QStringLiteral("package.zip"));
    // The archive is written here, before the child sets its limit. small.txt fits under 102400
    // bytes, while big.bin with 614400 does not, so the failure comes at the second entry.
    ASSERT_TRUE(writeZip(archive, {{QStringLiteral("small.txt"), "fits"}, {QStringLiteral("big.bin"), randomBytes(600 * 1024, 7), Entry::Stored}}));
    const QString parent = path(QStringLiteral("limited"));
    const QString destination = parent + QStringLiteral("/dest");
    writeTree(destination, {{QStringLiteral("beauty.jpg"), "still"}});

    // The DISABLED_ prefix keeps the child test out of ordinary runs; the two paths reach it
    // through its environment.
    const auto child = TestSupport::runChildTest(QStringLiteral("UnzipChild.DISABLED_UnpackUnderAFileSizeLimit"), path(QStringLiteral("home")),
                                                 {QStringLiteral("SAVORLANE_UNZIP_ARCHIVE=") + archive,
                                                  QStringLiteral("SAVORLANE_UNZIP_DESTINATION=") + destination});
    EXPECT_EQ(child.exitCode, 0) << child.output.toStdString();
    // The exit code alone would also be 0 if the filter matched no test, so the output must show
    // that one ran.
    EXPECT_TRUE(child.output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << child.output.toStdString();
    EXPECT_FALSE(KTFileManager::pathExists(destination));
    EXPECT_EQ(listing(parent), "");
}

// Run by AFullDiskLeavesNoDestination in a child process, since the limit holds for the whole process.
TEST(UnzipChild, DISABLED_UnpackUnderAFileSizeLimit)
{
    // Past the limit a write is cut short and the next fails with EFBIG, as on a full disk,
    // instead of the signal ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    // Sets the soft and the hard limit to 102400 bytes per file. An ordinary process cannot raise
    // a hard limit again, so tests run later in the same process would be bound by it.
    const rlimit limit{100 * 1024, 100 * 1024};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    const QString destination = qEnvironmentVariable("SAVORLANE_UNZIP_DESTINATION");
    EXPECT_FALSE(KTFileManager::unzipPath(qEnvironmentVariable("SAVORLANE_UNZIP_ARCHIVE"), destination));
    EXPECT_FALSE(KTFileManager::pathExists(destination));
}
