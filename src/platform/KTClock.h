#pragma once

#include <QDateTime>

// The time the application's rules read (the sync interval, delivery windows, acceptance and
// download dates). It is the system clock unless a test has set a moment of its own.
namespace KTClock {
// The current moment, in UTC.
QDateTime now();
// Freezes the clock at `moment` until it is set again or reset.
void setNow(const QDateTime &moment);
// Moves a set clock on by `seconds` (the system clock moves by itself, so nothing happens then).
void advance(qint64 seconds);
// Back to the system clock.
void reset();
}
