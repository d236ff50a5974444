#pragma once

#include <QMutex>
#include <QString>
#include <QVariantMap>

// The analytics recorder: sessions, events with attributes and screens, appended as JSON
// lines to a local log ("analytics.jsonl" in the caches folder), stamped with the key.
class KTAnalytics
{
public:
    static KTAnalytics &shared();
    static QString logPath();

    // Every line carries the key given here; lines before the first session carry an empty one.
    void openSession(const QString &key);
    void resumeSession();
    void closeSession();
    // There is no analytics server: records how many lines were written since the last upload.
    void upload();
    void tagEvent(const QString &name, const QVariantMap &attributes = {});
    void tagScreen(const QString &name);

private:
    // Writes one line; the caller holds the lock, so lines never interleave.
    void appendLocked(const QString &kind, const QVariantMap &fields = {});

    QMutex lock;
    QString key;
    qint64 pending = 0;
};
