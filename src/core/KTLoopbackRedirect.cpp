/*
 * Runs a small HTTP listener for the browser's return from a sign-in. listen() opens it,
 * redirectUri() then gives the address to hand out, and a connection's first line is checked for
 * form and path before accept judges its query. Once a line is complete or too long, the
 * connection ends in reply(); of these outcomes only an accepted query also closes the listener.
 */
#include "KTLoopbackRedirect.h"

#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace {
// A browser's request line with a code and a state fits easily; anything longer is not ours.
constexpr qsizetype maxRequestLine = 8192;
constexpr int connectionTimeoutMs = 10000;
const QByteArray callbackPath = QByteArrayLiteral("/oauth/callback");
const QByteArray donePage = QByteArrayLiteral(
    "<!doctype html><meta charset=\"utf-8\"><title>Savorlane</title>"
    "<p>You can close this window and return to Savorlane.</p>\n");
const QByteArray refusedPage = QByteArrayLiteral(
    "<!doctype html><meta charset=\"utf-8\"><title>Savorlane</title><p>This sign-in is not expected.</p>\n");
}

KTLoopbackRedirect::KTLoopbackRedirect(Accept accept, QObject *parent)
    : QObject(parent)
    , accept(std::move(accept))
{
    connect(&server, &QTcpServer::newConnection, this, &KTLoopbackRedirect::onConnection);
}

bool KTLoopbackRedirect::listen()
{
    // Port 0 lets the system pick a free port, which redirectUri() reads back.
    return server.listen(QHostAddress::LocalHost, 0);
}

QString KTLoopbackRedirect::redirectUri() const
{
    if (!server.isListening())
        return {};
    return QStringLiteral("http://127.0.0.1:%1/oauth/callback").arg(server.serverPort());
}

void KTLoopbackRedirect::close()
{
    server.close();
}

void KTLoopbackRedirect::onConnection()
{
    while (QTcpSocket *socket = server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // The socket is the timer's context, so the timer does not fire for a socket already
        // deleted after disconnecting.
        QTimer::singleShot(connectionTimeoutMs, socket, [socket] { socket->abort(); socket->deleteLater(); });
    }
}

void KTLoopbackRedirect::onReadable(QTcpSocket *socket)
{
    // A partial line stays buffered until the next readyRead; more than 8192 bytes without a line
    // end are refused.
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > maxRequestLine)
            reply(socket, "414 URI Too Long", refusedPage);
        return;
    }
    // "GET /oauth/callback?code=...&state=... HTTP/1.1": only the request line matters.
    const QList<QByteArray> parts = socket->readLine(maxRequestLine).trimmed().split(' ');
    if (parts.size() != 3 || parts.at(0) != "GET" || !parts.at(2).startsWith("HTTP/1."))
        return reply(socket, "400 Bad Request", refusedPage);
    const QByteArray &target = parts.at(1);
    const qsizetype question = target.indexOf('?');
    if (target.left(question) != callbackPath)
        return reply(socket, "404 Not Found", refusedPage);
    const QUrlQuery query(QString::fromLatin1(question < 0 ? QByteArray() : target.mid(question + 1)));
    if (!accept(query))
        return reply(socket, "400 Bad Request", refusedPage);
    reply(socket, "200 OK", donePage);
    // Closing stops new connections only; the accepted socket still delivers its page.
    server.close();
}

void KTLoopbackRedirect::reply(QTcpSocket *socket, QByteArrayView status, QByteArrayView page)
{
    // Further readyRead signals no longer reach this object, so a connection gets one reply. The
    // link from disconnected to deleteLater has the socket itself as receiver and stays.
    socket->disconnect(this);
    socket->write("HTTP/1.1 " + status.toByteArray() + "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: "
                  + QByteArray::number(page.size()) + "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n"
                  + page.toByteArray());
    // Returns at once; the socket closes after the pending bytes are written.
    socket->disconnectFromHost();
}
