#pragma once

#include <QMutex>
#include <QString>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

// A named notification: who posted it (compared by address only) and its user info.
struct KTNotification {
    QString name;
    const void *object = nullptr;
    QVariantMap userInfo;
};

// Thread-safe notification centre. Observers are called synchronously on the posting thread,
// outside the centre's lock, so an observer may post or remove observers itself.
class KTNotificationCenter
{
public:
    using Handler = std::function<void(const KTNotification &)>;
    using Token = quint64;

    static KTNotificationCenter &defaultCenter();

    // Registers a handler for `name` (every name when empty), from `object` only when it is
    // given. The owner groups registrations so they can be removed together.
    Token addObserver(const void *owner, const QString &name, const void *object, Handler handler);
    void removeObserver(Token token);
    void removeObserver(const void *owner);
    void removeObserver(const void *owner, const QString &name);

    void post(const QString &name, const void *object = nullptr, const QVariantMap &userInfo = {});

private:
    struct Observer {
        Token token;
        const void *owner;
        QString name;
        const void *object;
        Handler handler;
        std::atomic<bool> removed{false};
    };

    void removeIf(const std::function<bool(const Observer &)> &match);

    QMutex lock;
    Token nextToken = 1;
    std::vector<std::shared_ptr<Observer>> observers;
};
