#pragma once

#include <QList>
#include <QProcess>
#include <QString>
#include <QUrl>

// nginx serving one folder on 127.0.0.1 at a free port, for tests and benchmarks: its
// configuration, logs and temporary files stay in a work folder of its own, it runs in the
// foreground as a child of this process, and it stops with this object.
class NginxServer {
public:
    struct Options {
        QString root;        // the folder served at / (and redirected to from /moved/)
        QString workFolder;  // configuration, pid, logs and temporary files
        qint64 limitRate = 0;  // bytes a second for each answer, 0 for no limit
    };
    // One line of the access log.
    struct Transfer {
        int status = 0;
        qint64 bodyBytes = 0;
        QString range;  // the request's Range header, empty when absent
        QString path;
    };

    explicit NginxServer(const Options &options);
    ~NginxServer();
    NginxServer(const NginxServer &) = delete;
    NginxServer &operator=(const NginxServer &) = delete;

    // The nginx binary on PATH or in an sbin folder; empty when it is not installed.
    static QString program();
    bool isRunning() const { return running_; }
    QString errorString() const { return error_; }
    QUrl urlOf(const QString &name) const;
    // The answers nginx has finished, in order.
    QList<Transfer> accessLog() const;

private:
    bool start(quint16 port);
    void stop();

    Options options_;
    QProcess process_;
    quint16 port_ = 0;
    bool running_ = false;
    QString error_;
};
