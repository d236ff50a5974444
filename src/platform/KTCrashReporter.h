#pragma once

#include <QString>
#include <QStringList>

// The least crash reporter: on a fatal signal it writes a marker and a backtrace into the
// caches folder ("crashes"); the next launch reports them once and moves them aside.
namespace KTCrashReporter {
// Installs the handlers for SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT; the key identifies
// the deployment in the report. False when the crash folder cannot be prepared.
bool start(const QString &key);
QString crashFolder();
// The crashes of earlier runs that were not reported yet: logs each one, records an
// analytics event "Crash", moves it into "crashes/reported" and returns the backtrace texts.
QStringList reportPendingCrashes();
}
