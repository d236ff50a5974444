/*
 * Keeps the latest keyboard frame behind a mutex and announces changes through the default
 * notification centre, on the thread that called setFrame().
 */
#include "KTKeyboard.h"

#include "KTNotificationCenter.h"

#include <QMutex>

namespace {
struct KeyboardState {
    QMutex lock;
    QRectF frame;
};

KeyboardState &state()
{
    static KeyboardState shared;
    return shared;
}
}

QRectF KTKeyboard::frame()
{
    QMutexLocker locker(&state().lock);
    return state().frame;
}

void KTKeyboard::setFrame(const QRectF &frame)
{
    {
        QMutexLocker locker(&state().lock);
        // QRectF compares approximately, so a repeated or practically equal frame is neither
        // stored nor announced.
        if (state().frame == frame)
            return;
        state().frame = frame;
    }
    // Posted outside the lock: an observer may well ask for the frame again.
    const QString name = frame.isEmpty() ? willHideNotification : willShowNotification;
    KTNotificationCenter::defaultCenter().post(name, nullptr, {{frameEndUserInfoKey, frame}});
}
