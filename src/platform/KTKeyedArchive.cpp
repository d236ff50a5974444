/*
 * Writes values into a CBOR map headed by a class name and a version, and reads them back. An
 * archive is built by encode calls and serialised by encodedData(); open() checks that header
 * before it hands out an unarchiver, so the decode methods need only deal with absent or mistyped
 * values.
 */
#include "KTKeyedArchive.h"

#include <QCborStreamReader>
#include <QCborValue>

namespace {
// Both names are reserved: encoding a value under one would overwrite the header, and open() would
// then refuse the archive.
const QString kClassKey = QStringLiteral("$class");
const QString kVersionKey = QStringLiteral("$version");
}

KTKeyedArchiver::KTKeyedArchiver(const QString &className)
{
    map.insert(kClassKey, className);
    map.insert(kVersionKey, KTKeyedUnarchiver::formatVersion);
}

void KTKeyedArchiver::encodeString(const QString &key, const std::optional<QString> &value)
{
    // No value removes an earlier one under the key, so decodeString() gives nothing again; an
    // empty string is stored and stays distinct from that.
    if (value)
        map.insert(key, *value);
    else
        map.remove(key);
}

void KTKeyedArchiver::encodeBool(const QString &key, bool value)
{
    map.insert(key, value);
}

void KTKeyedArchiver::encodeInt(const QString &key, qint64 value)
{
    map.insert(key, value);
}

void KTKeyedArchiver::encodeData(const QString &key, const QByteArray &value)
{
    map.insert(key, value);
}

QByteArray KTKeyedArchiver::encodedData() const
{
    return QCborValue(map).toCbor();
}

KTKeyedUnarchiver::KTKeyedUnarchiver(QCborMap map)
    : map(std::move(map))
{
}

std::optional<KTKeyedUnarchiver> KTKeyedUnarchiver::open(const QByteArray &data, const QString &className)
{
    // Read through a stream reader because its offset shows where the first value ended.
    QCborStreamReader reader(data);
    const QCborValue root = QCborValue::fromCbor(reader);
    // Trailing bytes mean the data is not one archive: treat it as damaged too.
    if (reader.lastError() != QCborError::NoError || !root.isMap() || reader.currentOffset() != data.size())
        return std::nullopt;
    const QCborMap map = root.toMap();
    // The default of -1 keeps a missing or non-numeric version from passing as version 1.
    if (map.value(kClassKey).toString() != className || map.value(kVersionKey).toInteger(-1) != formatVersion)
        return std::nullopt;
    return KTKeyedUnarchiver(map);
}

bool KTKeyedUnarchiver::containsValueForKey(const QString &key) const
{
    return map.contains(key);
}

std::optional<QString> KTKeyedUnarchiver::decodeString(const QString &key) const
{
    const QCborValue value = map.value(key);
    // toString() alone would turn a number or a missing key into an empty string, which looks like
    // a stored one.
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

bool KTKeyedUnarchiver::decodeBool(const QString &key) const
{
    return map.value(key).toBool(false);
}

qint64 KTKeyedUnarchiver::decodeInt(const QString &key) const
{
    return map.value(key).toInteger(0);
}

std::optional<QByteArray> KTKeyedUnarchiver::decodeData(const QString &key) const
{
    const QCborValue value = map.value(key);
    if (!value.isByteArray())
        return std::nullopt;
    return value.toByteArray();
}
