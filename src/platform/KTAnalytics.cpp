/*
 * Appends one compact JSON object per line to a local log file. Each recording method takes the
 * mutex and hands its kind and fields to appendLocked(), which adds the common fields, opens the
 * file, writes and counts. The mutex covers the key and the pending count as well as the write.
 */
#include "KTAnalytics.h"

#include "KTAppPaths.h"
#include "KTLogging.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

KTAnalytics &KTAnalytics::shared()
{
    static KTAnalytics recorder;
    return recorder;
}

QString KTAnalytics::logPath()
{
    return QDir(KTAppPaths::caches()).filePath(QStringLiteral("analytics.jsonl"));
}

void KTAnalytics::openSession(const QString &sessionKey)
{
    QMutexLocker locker(&lock);
    key = sessionKey;
    appendLocked(QStringLiteral("session-open"));
}

void KTAnalytics::resumeSession()
{
    QMutexLocker locker(&lock);
    appendLocked(QStringLiteral("session-resume"));
}

void KTAnalytics::closeSession()
{
    QMutexLocker locker(&lock);
    appendLocked(QStringLiteral("session-close"));
}

void KTAnalytics::upload()
{
    QMutexLocker locker(&lock);
    // The count is read before this line is written, and the reset then drops the line's own
    // increment. After an opened session and two screens the line says 3, appendLocked() makes it
    // 4, and the next count starts from 0.
    appendLocked(QStringLiteral("upload"), {{QStringLiteral("pending"), pending}});
    pending = 0;
}

void KTAnalytics::tagEvent(const QString &name, const QVariantMap &attributes)
{
    QMutexLocker locker(&lock);
    appendLocked(QStringLiteral("event"), {{QStringLiteral("name"), name}, {QStringLiteral("attributes"), attributes}});
}

void KTAnalytics::tagScreen(const QString &name)
{
    QMutexLocker locker(&lock);
    appendLocked(QStringLiteral("screen"), {{QStringLiteral("name"), name}});
}

void KTAnalytics::appendLocked(const QString &kind, const QVariantMap &fields)
{
    QJsonObject line = QJsonObject::fromVariantMap(fields);
    // Inserted after the caller's fields, so these three win over a field of the same name.
    line.insert(QStringLiteral("time"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    line.insert(QStringLiteral("kind"), kind);
    line.insert(QStringLiteral("key"), key);

    const QString path = logPath();
    // The caches folder may be cleared while the application runs.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // Unbuffered, so a failed write shows up in the result of write() below and not at closing.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        qCWarning(lcAnalytics).noquote() << QStringLiteral("cannot open %1: %2").arg(path, file.errorString());
        return;
    }
    // One write per line, so a reader never sees half of one.
    if (file.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n') < 0) {
        qCWarning(lcAnalytics).noquote() << QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return;
    }
    // Reached only after a successful write; lines that failed are not counted.
    ++pending;
}
