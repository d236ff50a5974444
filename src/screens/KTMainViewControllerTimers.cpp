// The main screen's part in step timers: whether any run, for its strip of them.
#include "KTMainViewController.h"

#include "cookmode/KTStepTimers.h"
#include "presentation/KTNotificationObserver.h"

void KTMainViewController::watchStepTimers()
{
    stepTimersObserver = new KTNotificationObserver(this, KTStepTimers::updateNotification, [this](const KTNotification &note) {
        const bool running = note.userInfo.value(QStringLiteral("count")).toInt() > 0;
        if (running == timersRunning)
            return;
        timersRunning = running;
        emit stepTimersRunningChanged();
    });
    stepTimersObserver->observe(nullptr);
    const KTStepTimers *book = KTStepTimers::existing();
    timersRunning = book && book->count() > 0;
}
