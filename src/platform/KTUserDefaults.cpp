/*
 * Stores typed values in one CBOR file by giving QSettings its own reader and writer. One mutex
 * guards the QSettings object: the typed getters fetch through objectForKey and must not lock
 * themselves, because QMutex is not recursive, while the methods ending in Locked expect the
 * caller to hold it. Writes change the value, sync and reset the file's permissions under a single
 * lock.
 */
#include "KTUserDefaults.h"

#include "KTAppPaths.h"
#include "KTLogging.h"

#include <QCborMap>
#include <QCborValue>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {
constexpr auto kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner;

// The settings file is a CBOR map: it keeps dates, byte strings and lists with their types.
bool readCbor(QIODevice &device, QSettings::SettingsMap &map)
{
    const QByteArray bytes = device.readAll();
    // createOwnerOnly leaves an empty file on the first start; it means no settings, whereas the
    // CBOR parser would reject it.
    if (bytes.isEmpty())
        return true;
    QCborParserError error;
    const QCborValue root = QCborValue::fromCbor(bytes, &error);
    // Returning false gives QSettings an error status, which is what makes openLocked set the file
    // aside.
    if (error.error != QCborError::NoError || !root.isMap())
        return false;
    const QCborMap entries = root.toMap();
    for (auto it = entries.begin(); it != entries.end(); ++it)
        map.insert(it.key().toString(), it.value().toVariant());
    return true;
}

bool writeCbor(QIODevice &device, const QSettings::SettingsMap &map)
{
    QCborMap entries;
    for (auto it = map.begin(); it != map.end(); ++it)
        entries.insert(it.key(), QCborValue::fromVariant(it.value()));
    return device.write(QCborValue(entries).toCbor()) >= 0;
}

QSettings::Format cborFormat()
{
    // Each registration takes one of the few custom format slots QSettings has, so the static
    // registers once per process.
    static const QSettings::Format format = QSettings::registerFormat(QStringLiteral("cbor"), readCbor, writeCbor);
    return format;
}

// Created empty and owner-only before anything is written, so no later write widens it.
void createOwnerOnly(const QString &path)
{
    KTAppPaths::ensurePrivateDir(QFileInfo(path).absolutePath());
    QFile file(path);
    // WriteOnly truncates, so an existing settings file must not be opened here.
    if (!file.exists() && file.open(QIODevice::WriteOnly))
        file.close();
    // Also tightens a file that already existed with wider permissions.
    QFile::setPermissions(path, kOwnerOnly);
}
}

KTUserDefaults &KTUserDefaults::standard()
{
    static KTUserDefaults defaults(standardFilePath());
    return defaults;
}

QString KTUserDefaults::standardFilePath()
{
    return QDir(KTAppPaths::preferences()).filePath(QStringLiteral("Savorlane.settings"));
}

KTUserDefaults::KTUserDefaults(const QString &filePath)
    : path(filePath)
{
    QMutexLocker locker(&lock);
    openLocked();
}

KTUserDefaults::~KTUserDefaults() = default;

void KTUserDefaults::openLocked()
{
    createOwnerOnly(path);
    settings = std::make_unique<QSettings>(path, cborFormat());
    if (settings->status() == QSettings::NoError)
        return;
    // A damaged file is kept aside for inspection and the application starts from a clean one.
    const QString aside = path + QStringLiteral(".damaged-") + QString::number(QDateTime::currentSecsSinceEpoch());
    qCCritical(lcSettings).noquote() << "settings file" << path << "is unreadable; moved to" << aside;
    settings.reset();
    // QFile::rename does not overwrite, and the name is only unique to the second, so an older
    // file of that name is cleared first.
    QFile::remove(aside);
    // If the move fails the damaged file is deleted, since leaving it would make the reopen below
    // fail the same way.
    if (!QFile::rename(path, aside))
        QFile::remove(path);
    createOwnerOnly(path);
    settings = std::make_unique<QSettings>(path, cborFormat());
}

QString KTUserDefaults::filePath() const
{
    return path;
}

QVariant KTUserDefaults::objectForKey(const QString &key) const
{
    QMutexLocker locker(&lock);
    return settings->value(key);
}

bool KTUserDefaults::contains(const QString &key) const
{
    QMutexLocker locker(&lock);
    return settings->contains(key);
}

std::optional<QDateTime> KTUserDefaults::dateForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    // No conversion is tried: a string that reads like a date gives nothing.
    if (value.typeId() != QMetaType::QDateTime || !value.toDateTime().isValid())
        return std::nullopt;
    return value.toDateTime();
}

std::optional<QStringList> KTUserDefaults::stringListForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    // A list read from the file arrives as QVariantList, while one set during this run may still
    // be held as QStringList.
    if (value.typeId() != QMetaType::QVariantList && value.typeId() != QMetaType::QStringList)
        return std::nullopt;
    QStringList strings;
    for (const QVariant &item : value.toList()) {
        // One wrong item rejects the whole list: ["a", 3] gives nothing, not ["a"].
        if (item.typeId() != QMetaType::QString)
            return std::nullopt;
        strings.append(item.toString());
    }
    return strings;
}

QByteArray KTUserDefaults::dataForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    return value.typeId() == QMetaType::QByteArray ? value.toByteArray() : QByteArray();
}

bool KTUserDefaults::boolForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    // Only a stored boolean counts, so the number 1 reads as false.
    return value.typeId() == QMetaType::Bool && value.toBool();
}

bool KTUserDefaults::setObject(const QString &key, const QVariant &value)
{
    QMutexLocker locker(&lock);
    settings->setValue(key, value);
    return synchronizeLocked();
}

bool KTUserDefaults::removeObject(const QString &key)
{
    QMutexLocker locker(&lock);
    settings->remove(key);
    return synchronizeLocked();
}

bool KTUserDefaults::synchronizeLocked()
{
    settings->sync();
    // A sync may put a new file in place of the old one, so the permissions are applied after it.
    QFile::setPermissions(path, kOwnerOnly);
    if (settings->status() == QSettings::NoError)
        return true;
    qCCritical(lcSettings).noquote() << "could not write settings file" << path;
    return false;
}
