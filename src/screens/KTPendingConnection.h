#pragma once

#include <QMetaObject>
#include <QObject>

// A connection that stands for a wait (a video getting ready, its first frame): made once while
// the wait lasts and dropped when it ends, whether it fired or was given up.
class KTPendingConnection
{
public:
    KTPendingConnection() = default;
    KTPendingConnection(const KTPendingConnection &) = delete;
    KTPendingConnection &operator=(const KTPendingConnection &) = delete;

    bool isPending() const { return bool(connection); }
    void hold(QMetaObject::Connection made)
    {
        drop();
        connection = made;
    }
    void drop()
    {
        if (!connection)
            return;
        QObject::disconnect(connection);
        connection = {};
    }

private:
    QMetaObject::Connection connection;
};
