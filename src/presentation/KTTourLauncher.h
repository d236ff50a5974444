#pragma once

#include "KTTourService.h"

#include <QString>
#include <QTemporaryDir>

class KTMainNavController;
class QQuickWindow;

// What `savorlane --tour FOLDER` sets up around the app: the folder, a fresh data root (so the
// tour sees a first launch and never touches the user's data) and the service. Both idioms
// take one run of this program each, since the idiom is fixed for a process.
class KTTourLauncher
{
public:
    KTTourLauncher(const QString &folder, const QString &idiomName);

    // Before the launch: false, with the reason on the standard error, when the folder, the
    // data root or the service cannot be had.
    bool prepare();
    // Once the first frame is on screen: every stop of the tour.
    bool run(QQuickWindow &window, KTMainNavController &navigation);

    // The tour at the phone and then the tablet idiom, against one service; the exit code.
    static int runBoth(const QString &folder);

private:
    QString folder;
    QString idiomName;
    QTemporaryDir dataRoot;
    KTTourService service;
};
