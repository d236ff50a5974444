/*
 * Exercises the secret store on real files in the app's preferences folder, covering round trips,
 * file permissions, damaged content, the fallback from keychain to file, and silence about values
 * in the log. The store objects share that one file, so a test can write through one and read
 * through another, or plant bytes with writeRaw() before any store exists. The fixture removes the
 * folder before each of its tests, which is why nothing carries over between them. modeBits() and
 * LogCapture then observe what the store left on disk and in the log.
 */
#include "platform/KTAppPaths.h"
#include "platform/KTSecretStore.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QMutex>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {
const QString kSessionKey = QStringLiteral("session");
const QString kSecret = QStringLiteral("bearer-7f3c9a1e5d2b4f60");

// Returns the nine permission bits, or 0 if the path cannot be examined, so a missing file fails a
// comparison with 0600.
unsigned modeBits(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 0777;
}

// Plants content without going through the store. The folder has to be made first because the
// fixture has removed it, and the file closes on return, so the bytes are written out before a
// store reads them. The function must return void, as ASSERT_TRUE leaves it with a bare return.
void writeRaw(const QByteArray &bytes)
{
    KTAppPaths::ensurePrivateDir(KTAppPaths::preferences());
    QFile file(KTSecretStore::filePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Records every message, debug included, while it lives.
class LogCapture
{
public:
    LogCapture()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("savorlane.*=true"));
        previous = qInstallMessageHandler(record);
    }
    ~LogCapture()
    {
        // Puts back the handler found at construction, so captures that overlap must end in the
        // reverse order of their creation.
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
    }
    QStringList messages() const
    {
        QMutexLocker locker(&lock);
        return recorded;
    }

private:
    static void record(QtMsgType, const QMessageLogContext &context, const QString &message)
    {
        // Qt calls the handler on whichever thread logs, so appending needs the same lock as
        // messages().
        QMutexLocker locker(&lock);
        recorded.append(QLatin1String(context.category) + QStringLiteral(": ") + message);
    }

    // The lock and the list are static because qInstallMessageHandler() takes a plain function
    // pointer, which cannot carry an object. One list therefore serves all captures and keeps its
    // contents from one to the next.
    static inline QMutex lock;
    static inline QStringList recorded;
    QtMessageHandler previous;
};

class SecretStoreTest : public ::testing::Test
{
protected:
    // Each case starts without the preferences folder, so the store has to create it.
    void SetUp() override { QDir(KTAppPaths::preferences()).removeRecursively(); }
};

TEST_F(SecretStoreTest, FileBackendRoundTripsAndRemoves)
{
    KTSecretStore store(KTSecretStore::Backend::File);
    EXPECT_EQ(store.read(kSessionKey), std::nullopt);

    ASSERT_TRUE(store.write(kSessionKey, QStringLiteral("first")));
    ASSERT_TRUE(store.write(QStringLiteral("other"), QStringLiteral("kept")));
    // Writing an existing key replaces its value, and the entry under "other" has to survive that.
    ASSERT_TRUE(store.write(kSessionKey, kSecret));

    // A second store sees what the first wrote: the values are on disk, not in the object.
    const KTSecretStore reader(KTSecretStore::Backend::File);
    EXPECT_EQ(reader.read(kSessionKey), kSecret);
    EXPECT_EQ(reader.read(QStringLiteral("other")), QStringLiteral("kept"));

    EXPECT_TRUE(store.remove(kSessionKey));
    // The reader was created before the removal and must still notice it, so read() cannot answer
    // from a copy kept in the object.
    EXPECT_EQ(reader.read(kSessionKey), std::nullopt);
    EXPECT_EQ(reader.read(QStringLiteral("other")), QStringLiteral("kept"));
    EXPECT_TRUE(store.remove(kSessionKey)) << "removing an absent key is not a failure";
}

TEST_F(SecretStoreTest, FirstWriteCreatesOwnerOnlyFolderAndFile)
{
    KTSecretStore store(KTSecretStore::Backend::File);
    ASSERT_TRUE(store.write(kSessionKey, kSecret));

    // The folder needs the execute bit to be entered, hence 0700 against 0600 for the file.
    EXPECT_EQ(modeBits(KTAppPaths::preferences()), 0700u);
    EXPECT_EQ(modeBits(KTSecretStore::filePath()), 0600u);
}

TEST_F(SecretStoreTest, RewriteNarrowsAWorldReadableFile)
{
    writeRaw(QCborValue(QCborMap{{kSessionKey, QStringLiteral("old")}}).toCbor());
    // These flags give 0644, so a rewrite that kept the existing file's mode would fail the check
    // below.
    ASSERT_TRUE(QFile::setPermissions(KTSecretStore::filePath(), QFile::ReadOwner | QFile::WriteOwner
                                                                      | QFile::ReadGroup | QFile::ReadOther));

    KTSecretStore store(KTSecretStore::Backend::File);
    ASSERT_TRUE(store.write(kSessionKey, kSecret));

    EXPECT_EQ(modeBits(KTSecretStore::filePath()), 0600u);
    EXPECT_EQ(store.read(kSessionKey), kSecret);
}

// One damaged content for the store's file. The name becomes part of the test's name, where only
// letters, digits and underscores are allowed.
struct DamagedFile {
    const char *name;
    QByteArray bytes;
};

class SecretStoreDamagedFile : public SecretStoreTest, public ::testing::WithParamInterface<DamagedFile>
{
};

TEST_P(SecretStoreDamagedFile, ReadsAsEmptyAndIsReplacedByTheNextWrite)
{
    writeRaw(GetParam().bytes);

    KTSecretStore store(KTSecretStore::Backend::File);
    EXPECT_EQ(store.read(kSessionKey), std::nullopt);

    ASSERT_TRUE(store.write(QStringLiteral("other"), kSecret));
    EXPECT_EQ(store.read(QStringLiteral("other")), kSecret);
    // The damaged contents mention "session" in several cases, yet it stays absent after the
    // write: nothing is salvaged from the old file.
    EXPECT_EQ(store.read(kSessionKey), std::nullopt);
    EXPECT_EQ(modeBits(KTSecretStore::filePath()), 0600u);
}

// Uses kSessionKey, which must stay above it because globals in one source file are initialised in
// order of definition. Cutting three bytes for the truncated case ends the data inside the text
// "lost", whose header still announces four.
const QByteArray kValidMap = QCborValue(QCborMap{{kSessionKey, QStringLiteral("lost")}}).toCbor();

INSTANTIATE_TEST_SUITE_P(
    Contents, SecretStoreDamagedFile,
    ::testing::Values(DamagedFile{"empty", QByteArray()},
                      DamagedFile{"not_cbor", QByteArrayLiteral("session=lost\n")},
                      DamagedFile{"cbor_but_not_a_map", QCborValue(QCborArray{kSessionKey}).toCbor()},
                      DamagedFile{"truncated_map", kValidMap.left(kValidMap.size() - 3)}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SecretStoreTest, WithoutASessionBusTheKeychainFallsBackToTheFile)
{
    // A precondition on the environment: with a session bus present a keychain might answer, and
    // the fallback would not be exercised.
    ASSERT_TRUE(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"));
    EXPECT_EQ(KTSecretStore().backend(), KTSecretStore::Backend::File);

    KTSecretStore store(KTSecretStore::Backend::Keychain);
    ASSERT_TRUE(store.write(kSessionKey, kSecret));
    EXPECT_EQ(store.backend(), KTSecretStore::Backend::File);
    // A store asked for the file backend from the start finds the value, so the fallback uses the
    // same file.
    EXPECT_EQ(KTSecretStore(KTSecretStore::Backend::File).read(kSessionKey), kSecret);
}

TEST_F(SecretStoreTest, ValuesNeverReachTheLog)
{
    // Starts before either store exists, so messages from their construction are caught too.
    const LogCapture log;
    KTSecretStore fallingBack(KTSecretStore::Backend::Keychain);
    ASSERT_TRUE(fallingBack.write(kSessionKey, kSecret));
    EXPECT_EQ(fallingBack.read(kSessionKey), kSecret);

    // The damaged content holds the secret itself, so a warning that quoted what it could not
    // parse would be caught.
    writeRaw(QByteArrayLiteral("session=") + kSecret.toUtf8());
    KTSecretStore store(KTSecretStore::Backend::File);
    EXPECT_EQ(store.read(kSessionKey), std::nullopt);
    ASSERT_TRUE(store.write(kSessionKey, kSecret));
    ASSERT_TRUE(store.remove(kSessionKey));

    const QStringList messages = log.messages();
    // The fallback and the damaged file are both reported, so the capture did see the store's log.
    EXPECT_GE(messages.size(), 2) << messages.join(QLatin1Char('\n')).toStdString();
    for (const QString &message : messages)
        EXPECT_FALSE(message.contains(kSecret)) << message.toStdString();
}

TEST(SecretStoreServiceName, IsDistinctPerDataRoot)
{
    const QByteArray home = qgetenv("SAVORLANE_HOME");
    // Sets the data root and asks for the name at once, which works only because serviceName()
    // looks at the variable on each call.
    const auto serviceFor = [](const QByteArray &root) {
        qputenv("SAVORLANE_HOME", root);
        return KTSecretStore::serviceName();
    };
    const QString first = serviceFor("/tmp/savorlane-a");
    const QString second = serviceFor("/tmp/savorlane-b");
    const QString again = serviceFor("/tmp/savorlane-a");
    const QString installed = serviceFor(QByteArray());
    // The variable belongs to the whole process, so the root is restored before the checks.
    qputenv("SAVORLANE_HOME", home);

    EXPECT_NE(first, second);
    EXPECT_EQ(first, again);
    EXPECT_TRUE(first.startsWith(QStringLiteral("Savorlane-"))) << first.toStdString();
    EXPECT_EQ(installed, QStringLiteral("Savorlane"));
}
}
