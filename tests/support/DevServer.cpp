/*
 * Runs the development service as a child process and talks to it over HTTP. The constructor
 * starts it, reads its two base addresses from its standard output and only then points this
 * process's environment variables at it; stop() puts them back before it signals the child.
 * Requests block their caller in a local event loop, and all the request helpers end in send().
 * The running flag ties the parts together: it is set once both addresses are known and makes sure
 * the environment is restored once.
 */
#include "DevServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <sys/prctl.h>

#include <csignal>

namespace {
// Covers the whole start, until both addresses have been read, not each single read.
constexpr int startTimeoutMs = 30000;
constexpr int stopTimeoutMs = 15000;
constexpr int transferTimeoutMs = 30000;
// Has to list every variable that setEnvironment() sets; one left out here would keep its test
// value after the service stops.
const QByteArray environmentNames[] = {"SAVORLANE_API_BASE", "SAVORLANE_CONTENT_BASE", "SAVORLANE_CA_FILE",
                                      "SAVORLANE_OAUTH_BASE", "SAVORLANE_OAUTH_CLIENT_ID"};
}

// When a header occurs more than once, the first one wins.
QByteArray DevServer::Reply::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// Tells a header with an empty value from an absent one, which header() cannot.
bool DevServer::Reply::hasHeader(const QByteArray &name) const
{
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto &pair) { return pair.first.compare(name, Qt::CaseInsensitive) == 0; });
}

// A body that is not JSON gives a null document, whose array() and object() are empty.
QJsonDocument DevServer::Reply::json() const
{
    return QJsonDocument::fromJson(body);
}

QString DevServer::program()
{
    return QStringLiteral(SAVORLANE_DEVSERVER);
}

QString DevServer::sampleCatalogue()
{
    return QStringLiteral(SAVORLANE_SOURCE_DIR "/data");
}

QString DevServer::defaultCertificates()
{
    return QStringLiteral(SAVORLANE_DEVCERTS_DIR);
}

DevServer::DevServer(const QString &catalogueFolder, const QString &certificateFolder, bool testControls)
    : certificateFolder_(certificateFolder)
    , network_(std::make_unique<QNetworkAccessManager>())
{
    // A failed start does not throw: the object exists with isRunning() false, errorString() set
    // and the environment untouched.
    start(catalogueFolder, testControls);
    if (running_)
        setEnvironment();
}

DevServer::~DevServer()
{
    // Closing the client's connections first lets the service stop at once.
    network_.reset();
    // A kill is needed only when the service outlasted the wait in stop(). One that ended with
    // another exit code, or was stopped earlier by the test, is no longer running.
    if (stop(SIGTERM) != 0 && process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished();
    }
}

int DevServer::stop(int signal)
{
    // Done only while running, so a second stop(), such as the destructor's after a test's own,
    // does not put old values back again.
    if (running_)
        restoreEnvironment();
    running_ = false;
    // An ended process reports its recorded result. The check on the id also matters because
    // kill() with 0 or a negative number signals a group of processes instead of one.
    if (process_.state() == QProcess::NotRunning || process_.processId() <= 0)
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    ::kill(pid_t(process_.processId()), signal);
    // A service that handles the signal and exits with 0 gives 0; one that the signal itself ends
    // counts as crashed and gives -1.
    if (!process_.waitForFinished(stopTimeoutMs) || process_.exitStatus() != QProcess::NormalExit)
        return -1;
    return process_.exitCode();
}

void DevServer::start(const QString &catalogueFolder, bool testControls)
{
    // Standard output stays readable here, as it carries the addresses, while the service's errors
    // go straight to the test's own error output.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The service must not outlive a test that crashes.
    process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // Port 0 lets the system choose a free port, which is why the addresses must be read back from
    // the service.
    QStringList arguments{QStringLiteral("--api-port"), QStringLiteral("0"), QStringLiteral("--content-port"),
                          QStringLiteral("0"), QStringLiteral("--quiet"), QStringLiteral("--catalogue"), catalogueFolder,
                          QStringLiteral("--certs"), certificateFolder_};
    if (testControls)
        arguments.append(QStringLiteral("--test-controls"));
    process_.start(program(), arguments);
    const QDeadlineTimer deadline(startTimeoutMs);
    while (!(apiBase_.isValid() && contentBase_.isValid())) {
        // Buffered lines are looked at first, since waiting reports only new data and could sit
        // out the deadline with a full line at hand. The wait also fails when the process ends
        // early.
        if (!process_.canReadLine() && !process_.waitForReadyRead(int(deadline.remainingTime()))) {
            error_ = QStringLiteral("savorlane-devserver did not start: %1").arg(process_.errorString());
            return;
        }
        while (process_.canReadLine()) {
            const QString line = QString::fromUtf8(process_.readLine()).trimmed();
            // The prefix "api " has 4 characters and "content " has 8, so mid() leaves just the
            // address. The two may come in either order, and other lines are skipped.
            if (line.startsWith(QLatin1String("api ")))
                apiBase_ = QUrl(line.mid(4));
            else if (line.startsWith(QLatin1String("content ")))
                contentBase_ = QUrl(line.mid(8));
        }
    }
    running_ = true;
}

void DevServer::setEnvironment()
{
    for (const QByteArray &name : environmentNames) {
        // An unset variable is stored as nullopt, apart from one set to an empty value, so that
        // restoring can remove it again.
        savedEnvironment_.append({name, qEnvironmentVariableIsSet(name.constData())
                                            ? std::optional<QByteArray>(qgetenv(name.constData()))
                                            : std::nullopt});
    }
    qputenv("SAVORLANE_API_BASE", apiBase_.toEncoded());
    qputenv("SAVORLANE_CONTENT_BASE", contentBase_.toEncoded());
    qputenv("SAVORLANE_CA_FILE", QFile::encodeName(caFile()));
    qputenv("SAVORLANE_OAUTH_BASE", oauthBase().toEncoded());
    qputenv("SAVORLANE_OAUTH_CLIENT_ID", oauthClientId().toUtf8());
}

void DevServer::restoreEnvironment()
{
    for (const auto &[name, value] : savedEnvironment_) {
        if (value)
            qputenv(name.constData(), *value);
        else
            qunsetenv(name.constData());
    }
}

QString DevServer::caFile() const
{
    return QDir(certificateFolder_).filePath(QStringLiteral("ca.pem"));
}

QNetworkRequest DevServer::networkRequest(const QUrl &url) const
{
    QNetworkRequest request(url);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // Replaces the default list instead of adding to it, so such a request trusts the service's
    // own authority and no system one.
    tls.setCaCertificates(QSslCertificate::fromPath(caFile()));
    request.setSslConfiguration(tls);
    // A stalled transfer is aborted and still finishes, with an error, so the event loop in send()
    // does not wait forever.
    request.setTransferTimeout(transferTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return request;
}

DevServer::Reply DevServer::send(const QByteArray &method, const QUrl &url, const QByteArray &body,
                                 const Headers &headers, bool trustAuthority)
{
    QNetworkRequest request = networkRequest(url);
    // A manager keeps a connection's first TLS settings for later requests, so an untrusting
    // request gets a manager of its own.
    QNetworkAccessManager untrusting;
    if (!trustAuthority)
        request.setSslConfiguration(QSslConfiguration::defaultConfiguration());
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    // Runs after the caller's headers are in place, so a content type given there is kept. A
    // request without a body gets none.
    if (!body.isEmpty() && !request.hasRawHeader("Content-Type"))
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // The reply is declared after both managers and so destroyed before them; a manager deletes
    // the replies it still owns, which would free this one twice.
    QNetworkAccessManager &network = trustAuthority ? *network_ : untrusting;
    // A custom "HEAD" would wait for a body that never comes.
    std::unique_ptr<QNetworkReply> reply(method == "HEAD" ? network.head(request)
                                                          : network.sendCustomRequest(request, method, body));
    // Other events of this thread are handled during the wait too, so timers and slots of the test
    // may run inside send().
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // Without an HTTP answer the status attribute is missing and toInt() gives 0. An answer such
    // as 404 fills in both the error and the status, and its body is still returned.
    return {reply->error(), reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(),
            reply->rawHeaderPairs()};
}

DevServer::Reply DevServer::api(const QByteArray &method, const QString &path, const QByteArray &body,
                                const Headers &headers)
{
    // Usual URL resolution applies: against a base path /a/, "b" becomes /a/b, but "/b" becomes
    // /b.
    return send(method, apiBase_.resolved(QUrl(path)), body, headers);
}

DevServer::Reply DevServer::content(const QByteArray &method, const QString &path, const Headers &headers)
{
    return send(method, contentBase_.resolved(QUrl(path)), {}, headers);
}

DevServer::Reply DevServer::control(const QString &name, const QJsonObject &body)
{
    // The default empty object is sent as {}, so the body is not empty and send() marks it as
    // JSON.
    return send("POST", contentBase_.resolved(QUrl(QStringLiteral("/_control/") + name)),
                QJsonDocument(body).toJson(QJsonDocument::Compact));
}

QJsonArray DevServer::requests()
{
    // An answer that is not a JSON array, or no answer, reads as an empty list.
    return send("GET", contentBase_.resolved(QUrl(QStringLiteral("/_control/requests")))).json().array();
}

QJsonArray DevServer::placedOrders()
{
    return send("GET", contentBase_.resolved(QUrl(QStringLiteral("/_control/orders")))).json().array();
}
