#include "KTInstanceChannel.h"

#include "platform/KTAppPaths.h"
#include "platform/KTLogging.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>

#include <unistd.h>

namespace {
constexpr int kConnectTimeoutMs = 500;
constexpr int kLockTimeoutMs = 10000;
const QByteArray kAnswer = QByteArrayLiteral("ok\n");

// Where the instance lives: the data root, or the platform's own folder without one.
QString dataFolder()
{
    const QString root = KTAppPaths::dataRoot();
    return root.isEmpty() ? KTAppPaths::applicationSupport() : root;
}
}

KTInstanceChannel::KTInstanceChannel(QObject *parent)
    : QObject(parent)
{
    server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server, &QLocalServer::newConnection, this, &KTInstanceChannel::accept);
}

KTInstanceChannel::~KTInstanceChannel() = default;

QString KTInstanceChannel::serverName()
{
    const QByteArray key = QByteArray::number(qulonglong(::getuid())) + '\n' + QDir(dataFolder()).canonicalPath().toUtf8();
    const QString name = QStringLiteral("savorlane-")
        + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(32));
    // In the user's own runtime folder no other user can take the name first and receive the
    // links; without one, the shared temporary folder with an owner-only socket.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return runtime.isEmpty() || !QFileInfo(runtime).isDir() ? name : QDir(runtime).filePath(name);
}

KTInstanceChannel::Role KTInstanceChannel::claim(const QUrl &url)
{
    const QString folder = dataFolder();
    if (!KTAppPaths::ensurePrivateDir(folder)) {
        qCCritical(lcApp).noquote() << "no data folder at" << folder;
        return Role::Failed;
    }
    QLockFile lock(QDir(folder).filePath(QStringLiteral("instance.lock")));
    if (!lock.tryLock(kLockTimeoutMs)) {
        qCCritical(lcApp) << "another launch holds the instance lock";
        return Role::Failed;
    }
    const QString name = serverName();
    QLocalSocket running;
    running.connectToServer(name);
    if (running.waitForConnected(kConnectTimeoutMs))
        return handOver(running, url);
    // Nothing answers: a socket file left by a process that died is only in the way.
    QLocalServer::removeServer(name);
    if (!server.listen(name)) {
        qCCritical(lcApp).noquote() << "cannot listen for later launches:" << server.errorString();
        return Role::Failed;
    }
    return Role::Running;
}

KTInstanceChannel::Role KTInstanceChannel::handOver(QLocalSocket &socket, const QUrl &url)
{
    QByteArray line = url.toEncoded();
    // The receiver would drop an over-long line; the running window is still raised.
    if (line.size() > kMaxLineLength)
        line.clear();
    socket.write(line + '\n');
    QByteArray answer;
    while (answer.size() < kAnswer.size() && socket.waitForReadyRead(kAnswerTimeoutMs))
        answer += socket.readAll();
    return answer.startsWith(kAnswer) ? Role::HandedOver : Role::Failed;
}

void KTInstanceChannel::accept()
{
    while (QLocalSocket *connection = server.nextPendingConnection()) {
        connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
        connect(connection, &QLocalSocket::readyRead, this, [this, connection = QPointer(connection)] {
            if (!connection)
                return;
            if (!connection->canReadLine()) {
                if (connection->bytesAvailable() > kMaxLineLength)
                    connection->abort();
                return;
            }
            const QByteArray line = connection->readLine().trimmed();
            if (line.size() > kMaxLineLength)
                return connection->abort();
            connection->write(kAnswer);
            connection->disconnectFromServer();
            emit urlReceived(QUrl::fromEncoded(line, QUrl::StrictMode));
        });
    }
}
