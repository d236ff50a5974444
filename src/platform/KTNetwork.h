#pragma once

#include <QSslConfiguration>

class QNetworkAccessManager;

// The network layer the screens share: one access manager on the main thread, and the TLS
// settings every request of the application carries.
namespace KTNetwork {
// Created on first use; main thread only.
QNetworkAccessManager &shared();
// The system's authorities plus the development authority of SAVORLANE_CA_FILE, if any.
QSslConfiguration tlsConfiguration();
}
