/*
 * Stores secrets by key in the system's credential store, or in an owner-only CBOR file when that
 * store cannot be used. Each operation builds a keychain job and waits for it in run(); the
 * outcome either settles the call or, if the store is unavailable, switches this object to the
 * file and repeats the operation there. File access goes through loadSecrets() and storeSecrets()
 * with fileLock held by the caller.
 */
#include "KTSecretStore.h"

#include "KTAppPaths.h"
#include "KTLogging.h"

#include <QCborMap>
#include <QCborValue>
#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <memory>

namespace {
const QString kService = QStringLiteral("Savorlane");
constexpr int kKeychainTimeoutMs = 5000;
constexpr auto kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner;

// Serialises the read-modify-write of the secret file between the stores of this process.
QMutex fileLock;

// Only Unavailable leads to the file. Missing and Denied are real answers from the store and end
// the operation.
enum class KeychainOutcome { Done, Missing, Denied, Unavailable };

template <typename Job>
std::unique_ptr<Job> makeJob(const QString &key)
{
    auto job = std::make_unique<Job>(KTSecretStore::serviceName());
    // A QtKeychain job deletes itself after finishing by default; here the unique_ptr owns it, and
    // run() and read() still need its error and text afterwards.
    job->setAutoDelete(false);
    job->setKey(key);
    return job;
}

// Waits for the job in a local event loop. A job still running at the time-out is left to
// finish and delete itself, because QtKeychain queues every later job behind it.
template <typename Job>
KeychainOutcome run(std::unique_ptr<Job> &job, QString &reason)
{
    // The local loop goes on handling this thread's other events, so application code may run, and
    // even call a store again, before run() returns.
    QEventLoop loop;
    bool finished = false;
    // With the loop as context the connection ends when run() returns, so a job that finishes late
    // cannot touch the dead locals.
    QObject::connect(job.get(), &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(kKeychainTimeoutMs, &loop, &QEventLoop::quit);
    job->start();
    // quit() has no effect before exec(), so a job that finished within start() must not enter the
    // loop, or it would wait for the time-out.
    if (!finished)
        loop.exec();
    if (!finished) {
        // From here `job` is null; callers may use it only after an outcome other than
        // Unavailable.
        job.release()->setAutoDelete(true);
        reason = QStringLiteral("no answer within %1 ms").arg(kKeychainTimeoutMs);
        return KeychainOutcome::Unavailable;
    }
    reason = QStringLiteral("%1, code %2").arg(job->errorString()).arg(int(job->error()));
    switch (job->error()) {
    case QKeychain::NoError:
        return KeychainOutcome::Done;
    case QKeychain::EntryNotFound:
        return KeychainOutcome::Missing;
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        // The user said no: writing the secret to a file instead would go around that answer.
        qCWarning(lcSecrets).noquote()
            << QStringLiteral("credential store refused access to %1: %2").arg(job->key(), reason);
        return KeychainOutcome::Denied;
    default:
        return KeychainOutcome::Unavailable;
    }
}

// A missing file is an empty store; so is a damaged one, which the next write replaces.
QCborMap loadSecrets()
{
    QFile file(KTSecretStore::filePath());
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcSecrets).noquote() << QStringLiteral("cannot open %1: %2").arg(file.fileName(), file.errorString());
        return {};
    }
    QCborParserError error;
    const QCborValue root = QCborValue::fromCbor(file.readAll(), &error);
    if (error.error == QCborError::NoError && root.isMap())
        return root.toMap();
    qCWarning(lcSecrets).noquote()
        << QStringLiteral("secret file %1 is damaged; reading it as empty").arg(file.fileName());
    return {};
}

bool storeSecrets(const QCborMap &secrets)
{
    const QString path = KTSecretStore::filePath();
    if (!KTAppPaths::ensurePrivateDir(QFileInfo(path).absolutePath())) {
        qCWarning(lcSecrets).noquote() << QStringLiteral("cannot create the folder of %1").arg(path);
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the old one in commit(), so a failure on
    // the way leaves the previous secrets intact.
    QSaveFile file(path);
    // Owner-only before the first byte: QSaveFile would otherwise take the old file's mode or the umask's.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(kOwnerOnly)) {
        qCWarning(lcSecrets).noquote() << QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    // The result needs no check here: after a failed write commit() returns false.
    file.write(QCborValue(secrets).toCbor());
    if (!file.commit()) {
        qCWarning(lcSecrets).noquote() << QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}
}

KTSecretStore::KTSecretStore()
    // Every Linux credential store answers over the session bus; without one, asking only waits.
    : KTSecretStore(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") ? Backend::File : Backend::Keychain)
{
}

KTSecretStore::KTSecretStore(Backend backend)
    : chosen(backend)
{
}

KTSecretStore::Backend KTSecretStore::backend() const
{
    return chosen;
}

QString KTSecretStore::filePath()
{
    return QDir(KTAppPaths::preferences()).filePath(QStringLiteral("secrets.cbor"));
}

// Gives each data root its own service name, so instances with separate roots do not share
// credentials. The name is "Savorlane" without a root, else "Savorlane-" and 12 hex digits of the
// root's hash; changing this rule would make entries already stored unreachable.
QString KTSecretStore::serviceName()
{
    const QString root = KTAppPaths::dataRoot();
    if (root.isEmpty())
        return kService;
    const QByteArray digest = QCryptographicHash::hash(root.toUtf8(), QCryptographicHash::Sha256).toHex();
    return kService + QLatin1Char('-') + QString::fromLatin1(digest.left(12));
}

// The switch lasts for the life of this object, which saves later calls another wait of up to five
// seconds. Secrets already in the credential store are not copied to the file.
void KTSecretStore::fallBackToFile(const QString &reason) const
{
    chosen = Backend::File;
    qCWarning(lcSecrets).noquote()
        << QStringLiteral("credential store unavailable (%1); keeping secrets in %2").arg(reason, filePath());
}

std::optional<QString> KTSecretStore::read(const QString &key) const
{
    if (chosen == Backend::Keychain) {
        auto job = makeJob<QKeychain::ReadPasswordJob>(key);
        QString reason;
        const KeychainOutcome outcome = run(job, reason);
        if (outcome == KeychainOutcome::Done)
            return job->textData();
        // A missing or refused secret ends the read without a look at the file.
        if (outcome != KeychainOutcome::Unavailable)
            return std::nullopt;
        fallBackToFile(reason);
    }
    // Locked only once the keychain wait is over: the mutex is not recursive, so a store call made
    // from inside that event loop would otherwise block for good.
    QMutexLocker locker(&fileLock);
    const QCborValue value = loadSecrets().value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

bool KTSecretStore::write(const QString &key, const QString &value)
{
    if (chosen == Backend::Keychain) {
        auto job = makeJob<QKeychain::WritePasswordJob>(key);
        job->setTextData(value);
        QString reason;
        const KeychainOutcome outcome = run(job, reason);
        if (outcome != KeychainOutcome::Unavailable)
            return outcome == KeychainOutcome::Done;
        fallBackToFile(reason);
    }
    QMutexLocker locker(&fileLock);
    // The whole map is loaded and written back, since the file holds all keys together; the lock
    // has to span both steps or a parallel write would be lost.
    QCborMap secrets = loadSecrets();
    secrets.insert(key, value);
    return storeSecrets(secrets);
}

bool KTSecretStore::remove(const QString &key)
{
    if (chosen == Backend::Keychain) {
        auto job = makeJob<QKeychain::DeletePasswordJob>(key);
        QString reason;
        const KeychainOutcome outcome = run(job, reason);
        // An entry that was not there counts as removed, so only a refusal gives false.
        if (outcome != KeychainOutcome::Unavailable)
            return outcome != KeychainOutcome::Denied;
        fallBackToFile(reason);
    }
    QMutexLocker locker(&fileLock);
    QCborMap secrets = loadSecrets();
    // Nothing to remove is success too, and the file is not rewritten or created for it.
    if (!secrets.contains(key))
        return true;
    secrets.remove(key);
    return storeSecrets(secrets);
}
