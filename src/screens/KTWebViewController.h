#pragma once

#include "presentation/KTBaseViewController.h"

#include <QPointer>
#include <QUrl>

#include <QNetworkReply>

// A web page (the terms, the privacy policy) fetched afresh through the network layer and
// shown as rich text, with a way to open it in the browser.
class KTWebViewController : public KTBaseViewController
{
    Q_OBJECT
    QML_ELEMENT
    // Written through the meta-object by the application delegate, which has no display.
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString pageText READ pageText NOTIFY pageTextChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(bool loading READ isLoading NOTIFY loadingChanged)
    Q_PROPERTY(QString openInBrowserTitle READ openInBrowserTitle CONSTANT)
    Q_PROPERTY(QString closeTitle READ closeTitle CONSTANT)

public:
    static constexpr int kTimeoutMs = 30000;

    explicit KTWebViewController(QQuickItem *parent = nullptr);
    ~KTWebViewController() override;

    QString url() const { return address; }
    // Loads the page, replacing a load still under way; an empty text or one that makes no
    // http(s) address loads nothing.
    void setUrl(const QString &url);
    QString title() const { return heading; }
    void setTitle(const QString &title);
    // Seconds of silence after which a load fails; 30 unless changed.
    int timeoutInterval() const { return timeoutMs; }
    void setTimeoutInterval(int milliseconds) { timeoutMs = milliseconds; }

    QString pageText() const { return page; }
    // Why the last load failed; empty after a success. A failure keeps the previous page.
    QString errorText() const { return failure; }
    bool isLoading() const { return bool(loadingReply); }
    QString openInBrowserTitle() const;
    QString closeTitle() const;

    Q_INVOKABLE void _onClosePress();
    // False when there is no page address or no browser took it.
    Q_INVOKABLE bool _onOpenInBrowserPress();

signals:
    void urlChanged();
    void titleChanged();
    void pageTextChanged();
    void errorTextChanged();
    void loadingChanged();
    // A load ended, with a page or with an error.
    void loadFinished(bool success);

private:
    void load(const QUrl &page);
    void cancelLoad();
    void finished(QNetworkReply *reply);
    void setErrorText(const QString &text);

    QString address;
    QString heading;
    QString page;
    QString failure;
    int timeoutMs = kTimeoutMs;
    QPointer<QNetworkReply> loadingReply;
};
