#pragma once

#include <QProcess>
#include <QString>

// The service a tour runs against: the one SAVORLANE_API_BASE names when it is set, otherwise
// this build's development service (savorlane-devserver with the sample catalogue of data/),
// started on free ports, with the app's addresses and trusted authority pointed at it while
// it runs.
class KTTourService
{
public:
    KTTourService() = default;
    ~KTTourService();
    KTTourService(const KTTourService &) = delete;
    KTTourService &operator=(const KTTourService &) = delete;

    // False, with the reason, when the service could not be started.
    bool start(QString *problem);

    // SAVORLANE_DEVSERVER when set, else the savorlane-devserver this build made.
    static QString program();

private:
    QProcess process;
};
