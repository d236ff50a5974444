/*
 * Keeps a locked list of observers and delivers each post to those that match. post() copies the
 * matching entries under the lock and calls them after releasing it, while removal both erases an
 * entry and flags it, so that a post already holding a copy passes it by.
 */
#include "KTNotificationCenter.h"

#include <algorithm>

KTNotificationCenter &KTNotificationCenter::defaultCenter()
{
    static KTNotificationCenter center;
    return center;
}

KTNotificationCenter::Token KTNotificationCenter::addObserver(const void *owner, const QString &name,
                                                             const void *object, Handler handler)
{
    QMutexLocker locker(&lock);
    // Shared ownership keeps the handler alive for a post that copied the entry before it was
    // removed.
    auto observer = std::make_shared<Observer>();
    observer->token = nextToken++;
    observer->owner = owner;
    observer->name = name;
    observer->object = object;
    observer->handler = std::move(handler);
    observers.push_back(observer);
    return observer->token;
}

void KTNotificationCenter::removeIf(const std::function<bool(const Observer &)> &match)
{
    // `match` runs with the lock held, and the mutex is not recursive, so a predicate must not
    // call back into the centre.
    QMutexLocker locker(&lock);
    const auto end = std::remove_if(observers.begin(), observers.end(), [&](const auto &observer) {
        if (!match(*observer))
            return false;
        // A post already under way on another thread holds its own copy: it must skip this one.
        observer->removed = true;
        return true;
    });
    observers.erase(end, observers.end());
}

void KTNotificationCenter::removeObserver(Token token)
{
    removeIf([token](const Observer &observer) { return observer.token == token; });
}

void KTNotificationCenter::removeObserver(const void *owner)
{
    removeIf([owner](const Observer &observer) { return observer.owner == owner; });
}

void KTNotificationCenter::removeObserver(const void *owner, const QString &name)
{
    removeIf([owner, &name](const Observer &observer) {
        return observer.owner == owner && observer.name == name;
    });
}

void KTNotificationCenter::post(const QString &name, const void *object, const QVariantMap &userInfo)
{
    std::vector<std::shared_ptr<Observer>> matching;
    {
        QMutexLocker locker(&lock);
        for (const auto &observer : observers) {
            const bool nameMatches = observer->name.isEmpty() || observer->name == name;
            // A null object in the registration accepts a post from anyone; a given one accepts
            // only that address, so a post without an object does not reach it.
            const bool objectMatches = !observer->object || observer->object == object;
            if (nameMatches && objectMatches)
                matching.push_back(observer);
        }
    }
    const KTNotification notification{name, object, userInfo};
    // Handlers run in order of registration. One added during this loop waits for the next post,
    // and one removed by an earlier handler is skipped.
    for (const auto &observer : matching) {
        if (!observer->removed)
            observer->handler(notification);
    }
}
