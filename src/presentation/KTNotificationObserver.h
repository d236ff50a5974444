#pragma once

#include "platform/KTNotificationCenter.h"

#include <QObject>

#include <functional>
#include <memory>

// One named notification observed for an owner (a screen, a cell), from one sender or any.
// Whatever thread posts it, the handler runs on the main thread, on a later turn of the main
// queue, and only if by then the owner still lives and still observes that sender. The observer
// is a child of its owner and stops with it.
class KTNotificationObserver : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<void(const KTNotification &)>;

    KTNotificationObserver(QObject *owner, const QString &name, Handler handler,
                           KTNotificationCenter &center = KTNotificationCenter::defaultCenter());
    ~KTNotificationObserver() override;

    // From now on only `sender`'s notifications (any sender's when null) reach the handler;
    // those of the previous sender still on their way are dropped.
    void observe(const void *sender);
    void stop();
    bool isObserving() const { return token != 0; }
    const void *sender() const { return observedSender; }

private:
    struct State;

    KTNotificationCenter &center;
    QString name;
    std::shared_ptr<State> state;
    KTNotificationCenter::Token token = 0;
    const void *observedSender = nullptr;
};
