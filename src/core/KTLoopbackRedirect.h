#pragma once

#include <QObject>
#include <QTcpServer>
#include <QUrlQuery>

#include <functional>

class QTcpSocket;

// The one-shot listener the browser is sent back to: http://127.0.0.1:<ephemeral>/oauth/callback
// on the loopback interface only. Each request's query goes to `accept`; the first one it
// takes gets a static page and closes the listener, the others a refusal.
class KTLoopbackRedirect : public QObject
{
    Q_OBJECT

public:
    using Accept = std::function<bool(const QUrlQuery &query)>;
    KTLoopbackRedirect(Accept accept, QObject *parent = nullptr);

    bool listen();
    // Empty until listening.
    QString redirectUri() const;
    void close();

private:
    void onConnection();
    void onReadable(QTcpSocket *socket);
    void reply(QTcpSocket *socket, QByteArrayView status, QByteArrayView page);

    Accept accept;
    QTcpServer server;
};
