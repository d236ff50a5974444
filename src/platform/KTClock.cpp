/*
 * Keeps an optional fixed moment behind a mutex, so the clock can be read and changed from
 * different threads. now() returns that moment while there is one, and the system time otherwise.
 */
#include "KTClock.h"

#include <QMutex>

#include <optional>

namespace {
QMutex mutex;
std::optional<QDateTime> fixedMoment;
}

QDateTime KTClock::now()
{
    const QMutexLocker lock(&mutex);
    return fixedMoment ? *fixedMoment : QDateTime::currentDateTimeUtc();
}

void KTClock::setNow(const QDateTime &moment)
{
    const QMutexLocker lock(&mutex);
    fixedMoment = moment.toUTC();
}

void KTClock::advance(qint64 seconds)
{
    const QMutexLocker lock(&mutex);
    if (fixedMoment)
        fixedMoment = fixedMoment->addSecs(seconds);
}

void KTClock::reset()
{
    const QMutexLocker lock(&mutex);
    fixedMoment.reset();
}
