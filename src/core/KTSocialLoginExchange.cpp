/*
 * Trades an authorization code for a token over HTTP and prepares provider text for display.
 * `requestToken` returns a reply that is still running, and `readTokenAnswer` must get it after it
 * has finished. No state is kept between calls.
 */
#include "KTSocialLoginExchange.h"

#include "platform/KTConfig.h"
#include "platform/KTNetwork.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>

namespace {
constexpr int timeoutMs = 60000;
constexpr qsizetype maxMessageLength = 300;
}

QNetworkReply *KTSocialLoginExchange::requestToken(const QString &code, const QString &verifier, const QString &redirectUri)
{
    QNetworkRequest request(KTConfig::oauthBase().resolved(QUrl(QStringLiteral("token"))));
    request.setTransferTimeout(timeoutMs);
    request.setSslConfiguration(KTNetwork::tlsConfiguration());
    // A redirect would carry the code and the verifier somewhere else.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.setRawHeader("Accept", "application/json");
    QByteArray form;
    const auto add = [&form](const char *name, const QString &value) {
        // The first field gets no separator, giving grant_type=authorization_code&code=... and so
        // on. Encoding the values keeps an '&' or '=' inside one from splitting the form.
        form += (form.isEmpty() ? "" : "&") + QByteArray(name) + '=' + QUrl::toPercentEncoding(value);
    };
    add("grant_type", QStringLiteral("authorization_code"));
    add("code", code);
    add("redirect_uri", redirectUri);
    add("client_id", KTConfig::oauthClientId());
    add("code_verifier", verifier);
    return KTNetwork::shared().post(request, form);
}

KTSocialLoginExchange::TokenAnswer KTSocialLoginExchange::readTokenAnswer(QNetworkReply &reply)
{
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Reading consumes the body, so a reply can be interpreted once. A body that is not JSON
    // becomes an empty object and ends as an unusable answer.
    const QJsonObject body = QJsonDocument::fromJson(reply.readAll()).object();
    // A missing status attribute converts to 0, which means no HTTP response came.
    if (status == 0)
        return {{}, false, QStringLiteral("the provider could not be reached")};
    if (status == 400 && body.value(QStringLiteral("error")).toString() == QLatin1String("invalid_grant"))
        return {{}, true, QStringLiteral("the provider refused the code")};
    const QString token = body.value(QStringLiteral("access_token")).toString();
    if (status != 200 || token.isEmpty())
        return {{}, false, QStringLiteral("the provider's token answer was not usable (status %1)").arg(status)};
    return {token, false, {}};
}

QString KTSocialLoginExchange::plainMessage(const QString &description)
{
    QString text;
    // Control and format characters become spaces, which `simplified` then folds: "a", a line
    // break, a tab and "b" end up as "a b".
    for (const QChar c : description)
        text += c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ? QChar(QLatin1Char(' ')) : c;
    text = text.simplified();
    if (text.size() <= maxMessageLength)
        return text;
    qsizetype end = maxMessageLength;
    // Cutting between the halves of a surrogate pair would leave a broken character. If index 299
    // holds the first half, 299 units are kept instead of 300.
    if (text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end);
}
