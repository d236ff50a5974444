#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

// The desktop's screen saver, as far as the app can tell: org.freedesktop.ScreenSaver owned on a
// connection of its own (as another process would), recording every Inhibit and UnInhibit.
class ScreenSaverStandIn : public QObject
{
public:
    static inline const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
    static inline const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");
    static inline const QString kConnection = QStringLiteral("screen-saver-stand-in");

    ScreenSaverStandIn();
    ~ScreenSaverStandIn() override
    {
        connection.unregisterService(kService);
        connection.unregisterObject(kPath);
        QDBusConnection::disconnectFromBus(kConnection);
    }

    bool isRegistered() const { return registered; }
    // The inhibits not yet given back.
    int held() const { return int(inhibits.size() - uninhibits.size()); }

    QList<QPair<QString, QString>> inhibits;  // application, reason
    QList<uint> uninhibits;                   // the cookies given back

private:
    QDBusConnection connection;
    bool registered = false;
};

class ScreenSaverAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    explicit ScreenSaverAdaptor(ScreenSaverStandIn *saver)
        : QDBusAbstractAdaptor(saver)
        , saver(saver)
    {
    }

public slots:
    // Cookies start at 41, so that a zero sent back would show.
    uint Inhibit(const QString &application, const QString &reason)
    {
        saver->inhibits.append({application, reason});
        return 40 + uint(saver->inhibits.size());
    }
    void UnInhibit(uint cookie) { saver->uninhibits.append(cookie); }

private:
    ScreenSaverStandIn *saver;
};

inline ScreenSaverStandIn::ScreenSaverStandIn()
    : connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, kConnection))
{
    new ScreenSaverAdaptor(this);
    registered = connection.registerObject(kPath, this) && connection.registerService(kService);
}
