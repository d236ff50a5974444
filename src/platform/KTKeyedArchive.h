#pragma once

#include <QByteArray>
#include <QCborMap>
#include <QString>

#include <optional>

// Keyed archives: a CBOR map with the archived class name and a format version; a nested
// archive is stored as a byte string. Decoding never fails loudly: a damaged, truncated or
// foreign archive gives nothing, and unknown keys are ignored.
class KTKeyedArchiver
{
public:
    explicit KTKeyedArchiver(const QString &className);

    void encodeString(const QString &key, const std::optional<QString> &value);
    void encodeBool(const QString &key, bool value);
    void encodeInt(const QString &key, qint64 value);
    void encodeData(const QString &key, const QByteArray &value);

    QByteArray encodedData() const;

private:
    QCborMap map;
};

class KTKeyedUnarchiver
{
public:
    static constexpr int formatVersion = 1;

    // Nothing when the data is not a well-formed archive of `className` in a known format.
    static std::optional<KTKeyedUnarchiver> open(const QByteArray &data, const QString &className);

    bool containsValueForKey(const QString &key) const;
    // Nothing when the key is absent or holds a value of another type.
    std::optional<QString> decodeString(const QString &key) const;
    bool decodeBool(const QString &key) const;
    // 0 when the key is absent or holds a value of another type.
    qint64 decodeInt(const QString &key) const;
    std::optional<QByteArray> decodeData(const QString &key) const;

private:
    explicit KTKeyedUnarchiver(QCborMap map);
    QCborMap map;
};
