/*
 * Turns the state of a paused download into CBOR bytes and back, and answers what a continuation
 * has to know about its validator and partial file. decode() checks only the form of the data and
 * does not look at the disk, so whether the file lies in the right folder is a separate question
 * for partialIsIn().
 */
#include "KTResumeData.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QFileInfo>

namespace {
constexpr qint64 formatVersion = 1;

QString key(const char *name)
{
    return QString::fromLatin1(name);
}
}

QByteArray KTResumeData::ifRange() const
{
    // A weak tag cannot be used in If-Range; the date is the fallback then.
    if (!entityTag.isEmpty() && !entityTag.startsWith("W/"))
        return entityTag;
    // May be empty as well, and then canContinue() is false.
    return lastModified;
}

bool KTResumeData::partialIsIn(const QString &folder) const
{
    if (partialPath.isEmpty())
        return false;
    // A canonical path resolves links and "..", and is empty for a folder that does not exist.
    // Without the test for empty, two missing folders would count as the same one.
    const QString own = QFileInfo(folder).canonicalFilePath();
    // Compares the file's parent folder, so for "/a" the path "/a/x" passes and "/a/b/x" does not.
    // The file itself need not exist.
    return !own.isEmpty() && QFileInfo(QFileInfo(partialPath).absolutePath()).canonicalFilePath() == own;
}

QByteArray KTResumeData::encoded() const
{
    QCborArray headerList;
    // A list of pairs rather than a map keeps the order of the headers and any repeated names.
    for (const auto &[name, value] : headers)
        headerList.append(QCborArray{name, value});
    QCborMap map;
    map.insert(key("version"), formatVersion);
    map.insert(key("url"), QString::fromUtf8(url.toEncoded()));
    map.insert(key("headers"), headerList);
    map.insert(key("partial"), partialPath);
    map.insert(key("bytes"), bytesOnDisk);
    map.insert(key("etag"), entityTag);
    map.insert(key("lastModified"), lastModified);
    map.insert(key("total"), expectedTotal);
    return map.toCborValue().toCbor();
}

std::optional<KTResumeData> KTResumeData::decode(const QByteArray &data)
{
    QCborParserError error;
    const QCborValue value = QCborValue::fromCbor(data, &error);
    if (error.error != QCborError::NoError || !value.isMap())
        return std::nullopt;
    const QCborMap map = value.toMap();
    if (map.value(key("version")).toInteger(-1) != formatVersion)
        return std::nullopt;

    KTResumeData resume;
    resume.url = QUrl::fromEncoded(map.value(key("url")).toString().toUtf8(), QUrl::StrictMode);
    const QString scheme = resume.url.scheme();
    if (!resume.url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return std::nullopt;
    for (const QCborValue &entry : map.value(key("headers")).toArray()) {
        const QCborArray pair = entry.toArray();
        // One malformed pair rejects everything, since a request sent without one of its headers
        // could get a different answer.
        if (pair.size() != 2 || !pair.at(0).isByteArray() || !pair.at(1).isByteArray())
            return std::nullopt;
        resume.headers.append({pair.at(0).toByteArray(), pair.at(1).toByteArray()});
    }
    resume.partialPath = map.value(key("partial")).toString();
    // The default makes a missing count fail the range check below, whereas a missing total
    // becomes -1, the unknown size, and is accepted.
    resume.bytesOnDisk = map.value(key("bytes")).toInteger(-1);
    resume.entityTag = map.value(key("etag")).toByteArray();
    resume.lastModified = map.value(key("lastModified")).toByteArray();
    resume.expectedTotal = map.value(key("total")).toInteger(-1);
    if (resume.bytesOnDisk < 0 || resume.expectedTotal < -1)
        return std::nullopt;
    return resume;
}
