/*
 * Fetches an http or https page and holds its text, its error and the loading state for QML to
 * show. setUrl() checks the address and load() swaps any running request for a new one.
 * loadingReply ties the steps together: it is what isLoading() reports, and finished() takes an
 * answer from that reply alone, so a replaced request cannot overwrite the newer page.
 */
#include "KTWebViewController.h"

#include "presentation/KTMainNavController.h"
#include "platform/KTDispatch.h"
#include "platform/KTLocalized.h"
#include "platform/KTLogging.h"
#include "platform/KTNetwork.h"
#include "platform/KTUrlOpener.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace {
QUrl pageAddress(const QString &text)
{
    // Strict parsing refuses malformed text instead of repairing it. A "mailto:" or "file:"
    // address, or one without a host, comes back as an empty QUrl, which callers read as no page.
    const QUrl url(text, QUrl::StrictMode);
    const bool web = url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
    return url.isValid() && web && !url.host().isEmpty() ? url : QUrl();
}

// Pages arrive as HTML; anything else is shown as the plain text it is.
QString richText(const QByteArray &body, const QByteArray &contentType)
{
    const QString text = QString::fromUtf8(body);
    // A substring test, so "text/html; charset=utf-8" counts as HTML; "text/plain" is escaped and
    // its "<" shows as typed.
    if (contentType.contains("html"))
        return text;
    return QStringLiteral("<pre>") + text.toHtmlEscaped() + QStringLiteral("</pre>");
}
}

KTWebViewController::KTWebViewController(QQuickItem *parent)
    : KTBaseViewController(parent)
{
}

KTWebViewController::~KTWebViewController()
{
    // The aborted reply still ends through its own connection made in load(), which deletes it.
    cancelLoad();
}

void KTWebViewController::cancelLoad()
{
    // Forgotten before the abort, whose synchronous end is then no answer to this screen.
    const QPointer<QNetworkReply> previous = loadingReply;
    loadingReply = nullptr;
    if (previous)
        previous->abort();
}

QString KTWebViewController::openInBrowserTitle() const
{
    return KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "WEB_OPEN_IN_BROWSER"));
}

QString KTWebViewController::closeTitle() const
{
    return KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "WEB_CLOSE"));
}

void KTWebViewController::setTitle(const QString &title)
{
    if (heading == title)
        return;
    heading = title;
    emit titleChanged();
}

void KTWebViewController::setUrl(const QString &url)
{
    // Setting the same address again signals no change but still loads the page again.
    if (address != url) {
        address = url;
        emit urlChanged();
    }
    const QUrl page = pageAddress(url);
    if (page.isEmpty()) {
        if (!url.isEmpty())
            qCWarning(lcScreens).noquote() << "not a web page address:" << url;
        return;
    }
    load(page);
}

void KTWebViewController::load(const QUrl &page)
{
    cancelLoad();
    QNetworkRequest request(page);
    // Always the server's current page: no cached answer is used and none is kept.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setTransferTimeout(timeoutMs);
    request.setSslConfiguration(KTNetwork::tlsConfiguration());
    QNetworkReply *reply = KTNetwork::shared().get(request);
    // Set before loadingChanged, so a listener that reads isLoading() already gets true.
    loadingReply = reply;
    KTDispatch::beginOutsideWork();
    emit loadingChanged();
    // The reply is the context: a screen released meanwhile hears nothing.
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finished(reply); });
    // With the reply itself as context this runs even when the screen is gone, and after an abort
    // too, so each beginOutsideWork() gets its end. deleteLater() leaves the reply readable for
    // finished().
    connect(reply, &QNetworkReply::finished, reply, [reply] {
        reply->deleteLater();
        KTDispatch::endOutsideWork();
    });
}

void KTWebViewController::finished(QNetworkReply *reply)
{
    if (reply != loadingReply)
        return;
    loadingReply = nullptr;
    emit loadingChanged();
    const auto error = reply->error();
    if (error != QNetworkReply::NoError) {
        // A transfer timeout can arrive as a cancelled operation. Our own cancels were forgotten
        // in cancelLoad() and returned above, so a cancellation that gets here is reported as a
        // timeout.
        const bool timedOut = error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError;
        setErrorText(KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "WEB_LOAD_FAILED"))
                         .arg(timedOut ? KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "WEB_TIMED_OUT"))
                                       : reply->errorString()));
        emit loadFinished(false);
        return;
    }
    page = richText(reply->readAll(), reply->header(QNetworkRequest::ContentTypeHeader).toByteArray());
    emit pageTextChanged();
    setErrorText(QString());
    emit loadFinished(true);
}

void KTWebViewController::setErrorText(const QString &text)
{
    if (failure == text)
        return;
    failure = text;
    emit errorTextChanged();
}

void KTWebViewController::_onClosePress()
{
    if (auto *navigation = navigationController())
        navigation->dismissViewController(this, true);
}

bool KTWebViewController::_onOpenInBrowserPress()
{
    // The stored address may be text that setUrl() refused, so it is checked again.
    const QUrl page = pageAddress(address);
    return !page.isEmpty() && KTUrlOpener::open(page);
}
