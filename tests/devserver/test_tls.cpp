// The API's TLS: trusted only through the service's own authority, certificates made when
// missing, and the environment that points the app at the service while it runs.
#include "ServiceTest.h"

#include "TestSupport.h"
#include "platform/KTConfig.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QSslCertificate>
#include <QSslConfiguration>

namespace {
class Tls : public ServiceTest {
};

QNetworkReply::NetworkError errorTrusting(const QString &caFile, const QUrl &url)
{
    QNetworkAccessManager network;
    QNetworkRequest request(url);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates(QSslCertificate::fromPath(caFile));
    request.setSslConfiguration(tls);
    std::unique_ptr<QNetworkReply> reply(network.get(request));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    return reply->error();
}
}

TEST_F(Tls, HandshakeFailsWithoutTheServiceAuthority)
{
    const QUrl current = service->apiBase().resolved(QUrl(QStringLiteral("recipes/current")));
    const DevServer::Reply untrusted = service->send("GET", current, {}, {}, false);
    EXPECT_EQ(untrusted.error, QNetworkReply::SslHandshakeFailedError);
    EXPECT_EQ(untrusted.status, 0);
    EXPECT_EQ(service->send("GET", current).status, 200);
    // The name in the certificate must match too: "localhost" is in it, another name is not.
    QUrl byName = current;
    byName.setHost(QStringLiteral("localhost"));
    EXPECT_EQ(errorTrusting(service->caFile(), byName), QNetworkReply::NoError);
}

TEST_F(Tls, CertificatesAreMadeWhenMissing)
{
    const QString folder = TestSupport::makeTempDir(QStringLiteral("devcerts"));
    DevServer fresh(catalogue, folder);
    ASSERT_TRUE(fresh.isRunning()) << fresh.errorString().toStdString();
    EXPECT_EQ(QFile::permissions(folder + QStringLiteral("/server.key")) & (QFile::ReadGroup | QFile::ReadOther), 0);
    const QUrl current = fresh.apiBase().resolved(QUrl(QStringLiteral("recipes/current")));
    EXPECT_EQ(errorTrusting(fresh.caFile(), current), QNetworkReply::NoError);
    // A new authority: the build's one does not vouch for this server.
    EXPECT_EQ(errorTrusting(DevServer::defaultCertificates() + QStringLiteral("/ca.pem"), current),
              QNetworkReply::SslHandshakeFailedError);
}

TEST(DevServerEnvironment, PointsTheAppAtTheServiceWhileItRuns)
{
    // The test main's addresses (where nothing answers) come back for the tests after this one.
    struct Restore {
        QByteArray api = qgetenv("SAVORLANE_API_BASE"), content = qgetenv("SAVORLANE_CONTENT_BASE");
        ~Restore()
        {
            qputenv("SAVORLANE_API_BASE", api);
            qputenv("SAVORLANE_CONTENT_BASE", content);
        }
    } restore;
    qputenv("SAVORLANE_API_BASE", "https://api.example.org/");
    qunsetenv("SAVORLANE_CONTENT_BASE");
    {
        DevServer service(ServiceFixture::makeCatalogue());
        ASSERT_TRUE(service.isRunning());
        EXPECT_EQ(KTConfig::apiBase(), service.apiBase());
        EXPECT_EQ(KTConfig::contentBase(), service.contentBase());
        EXPECT_EQ(KTConfig::caFile(), service.caFile());
        EXPECT_EQ(service.apiBase().host(), QStringLiteral("127.0.0.1"));
    }
    EXPECT_EQ(qgetenv("SAVORLANE_API_BASE"), "https://api.example.org/");
    EXPECT_FALSE(qEnvironmentVariableIsSet("SAVORLANE_CONTENT_BASE"));
    EXPECT_FALSE(qEnvironmentVariableIsSet("SAVORLANE_CA_FILE"));
}
