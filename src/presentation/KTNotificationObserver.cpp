#include "KTNotificationObserver.h"

#include "platform/KTDispatch.h"

#include <QPointer>

#include <atomic>

// What a delivery in flight may reach: it holds this weakly, so nothing of a gone owner is
// touched, and carries the binding it was posted under, so a rebound observer drops it.
struct KTNotificationObserver::State {
    QPointer<QObject> owner;
    Handler handler;
    std::atomic<quint64> binding{0};
};

KTNotificationObserver::KTNotificationObserver(QObject *owner, const QString &name, Handler handler,
                                               KTNotificationCenter &center)
    : QObject(owner)
    , center(center)
    , name(name)
    , state(std::make_shared<State>())
{
    state->owner = owner;
    state->handler = std::move(handler);
}

KTNotificationObserver::~KTNotificationObserver()
{
    stop();
}

void KTNotificationObserver::stop()
{
    ++state->binding;
    if (token != 0)
        center.removeObserver(token);
    token = 0;
    observedSender = nullptr;
}

void KTNotificationObserver::observe(const void *sender)
{
    stop();
    observedSender = sender;
    const quint64 binding = state->binding.load();
    std::weak_ptr<State> weak = state;
    token = center.addObserver(this, name, sender, [weak, binding](const KTNotification &notification) {
        KTDispatch::mainAsync([weak, binding, notification] {
            const std::shared_ptr<State> alive = weak.lock();
            if (!alive || alive->binding.load() != binding || !alive->owner)
                return;
            alive->handler(notification);
        });
    });
}
