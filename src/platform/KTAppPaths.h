#pragma once

#include <QString>

// Where the application keeps its files. Everything lives under one data root so that tests
// and tools can redirect the whole application with SAVORLANE_HOME.
namespace KTAppPaths {
// The data root: SAVORLANE_HOME when set, otherwise empty (the platform's own locations).
QString dataRoot();
// Long-lived application data (the object store, recipes, the search index).
QString applicationSupport();
// Data the application can fetch again (downloads, legacy recipe folders).
QString caches();
// The settings store and the owner-only secret file.
QString preferences();
// Creates a folder and its parents, owner-only where it is created; false when that fails.
bool ensurePrivateDir(const QString &path);
}
