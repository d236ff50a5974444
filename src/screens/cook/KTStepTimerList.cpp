/*
 * Turns the application's step timers into rows for a list and keeps their remaining times
 * current. refresh() rebuilds the rows from the book; it runs at construction, on the book's
 * update notification, after a cancel and on each tick. It also starts or stops the tick,
 * depending on whether rows are left.
 */
#include "KTStepTimerList.h"

#include "cookmode/KTStepDuration.h"
#include "cookmode/KTStepTimers.h"
#include "platform/KTLocalized.h"
#include "presentation/KTNotificationObserver.h"

KTStepTimerList::KTStepTimerList(QObject *parent)
    : QObject(parent)
    , observer(new KTNotificationObserver(this, KTStepTimers::updateNotification, [this](const KTNotification &) { refresh(); }))
{
    observer->observe(nullptr);
    tick.setInterval(kTickMs);
    connect(&tick, &QTimer::timeout, this, &KTStepTimerList::refresh);
    refresh();
}

QString KTStepTimerList::title() const
{
    return KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "STEP_TIMERS_TITLE"));
}

void KTStepTimerList::cancel(int id)
{
    KTStepTimers::shared().cancel(id);
    refresh();
}

void KTStepTimerList::refresh()
{
    QVariantList now;
    // A null book counts as having no timers, so the list empties and the tick stops.
    if (KTStepTimers *book = KTStepTimers::existing()) {
        for (const KTStepTimer &timer : book->timers()) {
            const QString remaining = KTStepDuration::clockText(book->remaining(timer));
            now.append(QVariantMap{
                {QStringLiteral("id"), timer.id},
                {QStringLiteral("label"), timer.label},
                {QStringLiteral("remaining"), remaining},
                {QStringLiteral("spoken"),
                 KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "STEP_TIMER_SPOKEN")).arg(timer.label, remaining)},
                {QStringLiteral("cancelName"),
                 KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "STEP_TIMER_CANCEL")).arg(timer.label)},
            });
        }
    }
    if (now.isEmpty())
        tick.stop();
    else if (!tick.isActive())
        tick.start();
    // At four ticks a second, several in a row can give the same clock text; equal rows are not
    // announced, which spares the list a needless reload.
    if (now == rows)
        return;
    rows = now;
    emit timersChanged();
}
