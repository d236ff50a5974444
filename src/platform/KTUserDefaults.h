#pragma once

#include <QDateTime>
#include <QMutex>
#include <QString>
#include <QVariant>

#include <memory>

class QSettings;

// The user-defaults store: one owner-only settings file, written through and synchronised
// after every write. Safe to use from any thread.
class KTUserDefaults
{
public:
    // The application's store, in the preferences folder.
    static KTUserDefaults &standard();
    static QString standardFilePath();

    explicit KTUserDefaults(const QString &filePath);
    ~KTUserDefaults();

    QString filePath() const;

    QVariant objectForKey(const QString &key) const;
    bool contains(const QString &key) const;
    // Nothing when absent or of another type.
    std::optional<QDateTime> dateForKey(const QString &key) const;
    std::optional<QStringList> stringListForKey(const QString &key) const;
    QByteArray dataForKey(const QString &key) const;
    bool boolForKey(const QString &key) const;

    // Each write is stored and synchronised at once; false when the file could not be written.
    bool setObject(const QString &key, const QVariant &value);
    bool removeObject(const QString &key);

private:
    bool synchronizeLocked();
    void openLocked();

    mutable QMutex lock;
    QString path;
    std::unique_ptr<QSettings> settings;
};
