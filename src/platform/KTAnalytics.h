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

    void openSession(const QString &key);
    void resumeSession();
    void closeSession();
    void upload();
    void tagEvent(const QString &name, const QVariantMap &attributes = {});
    void tagScreen(const QString &name);

private:
    void append(const QString &kind, const QVariantMap &fields = {});

    QMutex lock;
    QString key;
};
