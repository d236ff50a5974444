#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <optional>

// What a paused download leaves behind: the request, the partial file and the validators of
// the answer it came from. Encoded as a versioned CBOR map, so it can be archived and read
// back by a later launch.
struct KTResumeData {
    using Header = QPair<QByteArray, QByteArray>;

    QUrl url;
    QList<Header> headers;
    QString partialPath;  // empty when nothing arrived yet
    qint64 bytesOnDisk = 0;
    QByteArray entityTag;
    QByteArray lastModified;
    qint64 expectedTotal = -1;

    // Whether a continuation can ask for the rest: a Range needs a validator for If-Range.
    bool canContinue() const { return bytesOnDisk > 0 && !partialPath.isEmpty() && !ifRange().isEmpty(); }
    // The entity tag when there is a strong one, else the date.
    QByteArray ifRange() const;
    // Whether the partial file lies directly in `folder`: a continuation writes to and then
    // moves only files of its own session's folder.
    bool partialIsIn(const QString &folder) const;

    QByteArray encoded() const;
    static std::optional<KTResumeData> decode(const QByteArray &data);
};
