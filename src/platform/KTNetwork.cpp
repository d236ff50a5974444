#include "KTNetwork.h"

#include "KTConfig.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QSslCertificate>

QNetworkAccessManager &KTNetwork::shared()
{
    // Owned by the application object, so it goes before the event loop it needs.
    static QNetworkAccessManager *manager = new QNetworkAccessManager(QCoreApplication::instance());
    return *manager;
}

QSslConfiguration KTNetwork::tlsConfiguration()
{
    // Verification stays on; a development authority is added to the trusted ones, never
    // used to switch checking off.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    const QString extra = KTConfig::caFile();
    if (!extra.isEmpty())
        configuration.setCaCertificates(configuration.caCertificates() + QSslCertificate::fromPath(extra));
    return configuration;
}
