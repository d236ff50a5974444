#pragma once

// A data root synced the way the app syncs: tools/make-sample-catalogue --bulk writes a
// catalogue of `count` recipes whose stills and previews resolve, savorlane-devserver serves
// it, and savorlane-cli sync (the app's own sync code, with the current and previous weeks'
// stills and previews downloaded) stores it under a temporary SAVORLANE_HOME. The service
// keeps running while the object lives, and this process's environment points at it.
#include "DevServer.h"

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class SyncedCatalogue
{
public:
    explicit SyncedCatalogue(int count);

    bool isReady() const { return ready; }
    QString errorString() const { return error; }
    QString home() const { return scratch.filePath(QStringLiteral("home")); }
    // This process's environment with SAVORLANE_HOME at the synced root.
    QProcessEnvironment environment() const;

private:
    QTemporaryDir scratch;
    std::unique_ptr<DevServer> server;
    bool ready = false;
    QString error;
};
