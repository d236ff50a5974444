#pragma once

#include <QString>

// What the fuzz targets over the application's core share: a report that stops the run, and the
// application started once per run in a data root of its own.
namespace FuzzSupport {
// Prints "<target>: <what>" and aborts, so that libFuzzer keeps the input.
[[noreturn]] void fail(const char *target, const QString &what);
// A temporary data root, no credential store, the application object and the data manager.
void startApplication(const char *target);
}
