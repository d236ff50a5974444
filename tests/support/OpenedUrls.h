#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

// Stands in for the mail composer and the browser while it lives: every address the app opens
// with one of `schemes` is recorded here instead of reaching the desktop.
class OpenedUrls : public QObject
{
    Q_OBJECT

public:
    explicit OpenedUrls(const QStringList &schemes = {QStringLiteral("mailto"), QStringLiteral("http"),
                                                      QStringLiteral("https")});
    ~OpenedUrls() override;

    QList<QUrl> opened;

public slots:
    void open(const QUrl &url);

private:
    QStringList schemes;
};
