/*
 * Runs the development service as a child process and publishes its addresses to the app. start()
 * reads the addresses from the child's standard output and exports them as environment variables,
 * so it must run before the app reads those. The destructor stops whatever start() launched.
 */
#include "KTTourService.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QUrl>

#include <sys/prctl.h>

#include <csignal>

namespace {
constexpr int startTimeoutMs = 30000;
}

KTTourService::~KTTourService()
{
    // Also covers the case where start() used an existing service and launched nothing.
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    // The service gets ten seconds to end by itself before it is killed.
    if (!process.waitForFinished(10000))
        process.kill();
    process.waitForFinished();
}

QString KTTourService::program()
{
    const QString configured = qEnvironmentVariable("SAVORLANE_DEVSERVER");
    return configured.isEmpty() ? QStringLiteral(SAVORLANE_TOUR_DEVSERVER) : configured;
}

bool KTTourService::start(QString *problem)
{
    if (!qEnvironmentVariableIsEmpty("SAVORLANE_API_BASE"))
        return true;
    const QString certificates = QStringLiteral(SAVORLANE_TOUR_DEVCERTS);
    // Errors go straight to the tour's own standard error, while standard output stays readable
    // for the address lines.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The service must not outlive a tour that crashes.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // Port 0 lets the system pick free ports, which is why the real addresses have to be read
    // back.
    process.start(program(), {QStringLiteral("--api-port"), QStringLiteral("0"), QStringLiteral("--content-port"),
                              QStringLiteral("0"), QStringLiteral("--quiet"), QStringLiteral("--certs"), certificates});
    QUrl api, content;
    const QDeadlineTimer deadline(startTimeoutMs);
    while (!(api.isValid() && content.isValid())) {
        // Lines already buffered are used before waiting for more. All waits share one deadline,
        // so a trickle of output cannot extend the 30 seconds.
        if (!process.canReadLine() && !process.waitForReadyRead(int(deadline.remainingTime()))) {
            *problem = QStringLiteral("%1 did not start: %2").arg(program(), process.errorString());
            return false;
        }
        while (process.canReadLine()) {
            const QString line = QString::fromUtf8(process.readLine()).trimmed();
            // The prefix "api " is 4 characters and "content " is 8, hence the offsets; the two
            // lines may come in either order and others are ignored.
            if (line.startsWith(QLatin1String("api ")))
                api = QUrl(line.mid(4));
            else if (line.startsWith(QLatin1String("content ")))
                content = QUrl(line.mid(8));
        }
    }
    qputenv("SAVORLANE_API_BASE", api.toEncoded());
    qputenv("SAVORLANE_CONTENT_BASE", content.toEncoded());
    qputenv("SAVORLANE_CA_FILE", QFile::encodeName(QDir(certificates).filePath(QStringLiteral("ca.pem"))));
    return true;
}
