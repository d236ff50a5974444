#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

class QNetworkAccessManager;

// The development service (savorlane-devserver) for one test: started on free ports with its
// test controls and a given catalogue folder. While it runs, SAVORLANE_API_BASE,
// SAVORLANE_CONTENT_BASE, SAVORLANE_CA_FILE, SAVORLANE_OAUTH_BASE and SAVORLANE_OAUTH_CLIENT_ID
// point this process at it; they are put back when it stops (in the destructor).
class DevServer {
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;
    struct Reply {
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
        int status = 0;  // 0 when no answer came
        QByteArray body;
        QList<QNetworkReply::RawHeaderPair> headers;

        QByteArray header(const QByteArray &name) const;  // case-insensitive; empty when absent
        bool hasHeader(const QByteArray &name) const;
        QJsonDocument json() const;
    };

    // `certificateFolder` holds ca.pem, server.pem and server.key, made when missing.
    explicit DevServer(const QString &catalogueFolder = sampleCatalogue(),
                       const QString &certificateFolder = defaultCertificates(), bool testControls = true);
    ~DevServer();
    DevServer(const DevServer &) = delete;
    DevServer &operator=(const DevServer &) = delete;

    bool isRunning() const { return running_; }
    // Sends `signal` and waits for the service to end; its exit code, or -1 when it crashed
    // or did not end.
    int stop(int signal);
    QString errorString() const { return error_; }  // why it did not start
    QUrl apiBase() const { return apiBase_; }
    QUrl contentBase() const { return contentBase_; }
    // The service's own identity provider, and the client id it knows the app by.
    QUrl oauthBase() const { return apiBase_.resolved(QUrl(QStringLiteral("/oauth/"))); }
    static QString oauthClientId() { return QStringLiteral("savorlane-app"); }
    QString caFile() const;

    // A request for `url` that trusts the service's authority (for the test's own network
    // access manager). Redirects are not followed: the test sees the sign-in page's own.
    QNetworkRequest networkRequest(const QUrl &url) const;
    // Synchronous requests. api() and content() take paths relative to the bases; send()
    // with `trustAuthority` false trusts only the system's authorities.
    Reply api(const QByteArray &method, const QString &path, const QByteArray &body = {}, const Headers &headers = {});
    Reply content(const QByteArray &method, const QString &path, const Headers &headers = {});
    Reply send(const QByteArray &method, const QUrl &url, const QByteArray &body = {}, const Headers &headers = {},
               bool trustAuthority = true);

    // POST /_control/<name> with `body` (on the content server, plain HTTP).
    Reply control(const QString &name, const QJsonObject &body = {});
    // The log of requests the service has seen since it started or was reset.
    QJsonArray requests();
    // The bodies of the orders the checkout accepted since the start or the last reset, card
    // number cut to its last four digits and no security code.
    QJsonArray placedOrders();

    static QString program();              // the savorlane-devserver of this build
    static QString sampleCatalogue();      // data/ of the source tree
    static QString defaultCertificates();  // the build's certificate folder

private:
    void start(const QString &catalogueFolder, bool testControls);
    void setEnvironment();
    void restoreEnvironment();

    QString certificateFolder_;
    QProcess process_;
    std::unique_ptr<QNetworkAccessManager> network_;
    bool running_ = false;
    QString error_;
    QUrl apiBase_;
    QUrl contentBase_;
    QList<QPair<QByteArray, std::optional<QByteArray>>> savedEnvironment_;
};
