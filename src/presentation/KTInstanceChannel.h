#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QUrl>

class QLocalSocket;

// One running application per user and data root. A launch either becomes the running one,
// listening on a local socket only its user can reach, or hands its URL to the one already
// running and ends. The decision is taken under a lock file in the data root, so launches at
// the same moment still end with one instance.
class KTInstanceChannel : public QObject
{
    Q_OBJECT

public:
    enum class Role {
        Running,     // this process listens: it is the application
        HandedOver,  // another process took the URL: this one ends without a window
        Failed,      // neither: the data root is unusable or the other process never answered
    };
    // A line longer than this is no URL of ours: the connection is dropped unread.
    static constexpr qsizetype kMaxLineLength = 4096;
    // A running instance answers from its event loop, which a launch still building its window
    // has not reached yet.
    static constexpr int kAnswerTimeoutMs = 10000;

    explicit KTInstanceChannel(QObject *parent = nullptr);
    ~KTInstanceChannel() override;

    // The socket for this user and data root.
    static QString serverName();
    // Listens, or hands `url` (may be empty: the running window is only raised) to the
    // running process and waits for its answer.
    Role claim(const QUrl &url);

signals:
    // A later launch handed over; `url` is empty when it came without one.
    void urlReceived(const QUrl &url);

private:
    Role handOver(QLocalSocket &socket, const QUrl &url);
    void accept();

    QLocalServer server;
};
