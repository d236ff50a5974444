/*
 * Starts nginx as a child process on a local port with a configuration generated for the occasion.
 * The constructor tries a few ports in turn; start() writes the configuration, launches the binary
 * and polls until the port accepts a connection or the process ends. The access log format set in
 * configuration() is parsed again by accessLog(), so the two have to change together.
 */
#include "NginxServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <sys/prctl.h>

#include <csignal>

namespace {
constexpr int startTimeoutMs = 10000;
constexpr int stopTimeoutMs = 5000;
constexpr int portAttempts = 3;

// A port that was free a moment ago; nginx may still lose it to another process, hence the retries.
quint16 freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    // The probe closes as it goes out of scope, which releases the port for nginx to bind.
    return probe.serverPort();
}

// Fills the template: %1 is the work folder, %2 the port, %3 the served root and %4 the rate
// limit. With the daemon and master process off, nginx is a single process, so the signals and
// exit state that QProcess handles are those of the server itself.
QString configuration(const NginxServer::Options &options, quint16 port)
{
    const QString work = options.workFolder;
    // A limit of 1024 gives "limit_rate 1024;", while 0 leaves the location block empty.
    const QString limit = options.limitRate > 0 ? QStringLiteral("limit_rate %1;").arg(options.limitRate) : QString();
    return QStringLiteral(R"(daemon off;
master_process off;
worker_processes 1;
pid %1/nginx.pid;
error_log %1/error.log warn;
events { worker_connections 64; }
http {
    default_type application/octet-stream;
    sendfile on;
    log_format transfers '$status $body_bytes_sent "$http_range" "$uri"';
    client_body_temp_path %1/client_body;
    proxy_temp_path %1/proxy;
    fastcgi_temp_path %1/fastcgi;
    uwsgi_temp_path %1/uwsgi;
    scgi_temp_path %1/scgi;
    server {
        listen 127.0.0.1:%2;
        root %3;
        access_log %1/access.log transfers;
        location / { %4 }
        location /moved/ { rewrite ^/moved/(.*)$ /$1 redirect; }
    }
}
)")
        .arg(work)
        .arg(port)
        .arg(options.root, limit);
}
}

QString NginxServer::program()
{
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("nginx"));
    if (!onPath.isEmpty())
        return onPath;
    // Debian installs it in /usr/sbin, which a non-login shell (CI's) often leaves off PATH.
    return QStandardPaths::findExecutable(QStringLiteral("nginx"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin"),
                                                                    QStringLiteral("/sbin")});
}

// Failure is reported through isRunning() and errorString(). A later successful attempt does not
// clear error_, so the text has a meaning only while isRunning() is false.
NginxServer::NginxServer(const Options &options)
    : options_(options)
{
    if (program().isEmpty()) {
        error_ = QStringLiteral("nginx is not installed");
        return;
    }
    // The folder must exist before start() writes nginx.conf into it.
    QDir().mkpath(options_.workFolder);
    for (int attempt = 0; attempt < portAttempts && !running_; ++attempt)
        running_ = start(freePort());
}

NginxServer::~NginxServer()
{
    stop();
}

bool NginxServer::start(quint16 port)
{
    port_ = port;
    const QString confPath = options_.workFolder + QStringLiteral("/nginx.conf");
    QFile conf(confPath);
    if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate) || conf.write(configuration(options_, port).toUtf8()) < 0) {
        error_ = QStringLiteral("cannot write %1").arg(confPath);
        return false;
    }
    // Flushes the buffered text to disk, so that nginx finds the complete configuration.
    conf.close();
    // nginx must not outlive a test that crashes.
    process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    process_.setProcessChannelMode(QProcess::ForwardedChannels);
    process_.start(program(), {QStringLiteral("-c"), confPath, QStringLiteral("-p"), options_.workFolder,
                               QStringLiteral("-e"), options_.workFolder + QStringLiteral("/error.log")});
    const QDeadlineTimer deadline(startTimeoutMs);
    // Each round first gives the process 20 ms to end, so a rejected configuration stops the wait
    // early with the error log as the reason. Then it tries to connect for up to 100 ms.
    while (!deadline.hasExpired()) {
        if (process_.state() == QProcess::NotRunning || process_.waitForFinished(20)) {
            QFile log(options_.workFolder + QStringLiteral("/error.log"));
            error_ = QStringLiteral("nginx stopped: %1").arg(QString::fromUtf8(log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray()));
            return false;
        }
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port);
        if (probe.waitForConnected(100))
            return true;
    }
    error_ = QStringLiteral("nginx did not answer on port %1").arg(port);
    // Ends the unresponsive process, since the next attempt uses the same QProcess, which cannot
    // start while it is running.
    stop();
    return false;
}

// Does nothing when no process is running, so the destructor can call it after a failed start.
// nginx takes SIGQUIT as a request to finish the answers under way, which a rate limit can draw
// out; after 5 seconds it is killed.
void NginxServer::stop()
{
    running_ = false;
    if (process_.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(process_.processId()), SIGQUIT);
    if (!process_.waitForFinished(stopTimeoutMs)) {
        process_.kill();
        process_.waitForFinished();
    }
}

// `name` comes without a leading slash and undecorated: setPath() encodes it where needed.
// "moved/a.mp4" gives /moved/a.mp4, which the configuration redirects to /a.mp4.
QUrl NginxServer::urlOf(const QString &name) const
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(port_);
    url.setPath(QLatin1Char('/') + name);
    return url;
}

QList<NginxServer::Transfer> NginxServer::accessLog() const
{
    static const QRegularExpression line(QStringLiteral(R"re(^(\d+) (\d+) "([^"]*)" "([^"]*)"$)re"));
    QFile log(options_.workFolder + QStringLiteral("/access.log"));
    QList<Transfer> transfers;
    if (!log.open(QIODevice::ReadOnly))
        return transfers;
    for (const QByteArray &text : log.readAll().split('\n')) {
        // The empty piece after the last newline does not match and is skipped, as is a line not
        // yet fully written.
        const auto match = line.match(QString::fromUtf8(text));
        if (!match.hasMatch())
            continue;
        const QString range = match.captured(3);
        // nginx logs "-" for a header the request did not have.
        transfers.append({match.captured(1).toInt(), match.captured(2).toLongLong(),
                          range == QLatin1String("-") ? QString() : range, match.captured(4)});
    }
    return transfers;
}
