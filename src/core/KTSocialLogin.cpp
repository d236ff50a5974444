/*
 * Runs one browser sign-in at a time, from opening the authorization page to holding an access
 * token. `logIn` creates a `Flow` with fresh random values, and the redirect comes in through the
 * loopback listener or `handleOpenURL`. Both lead to `onRedirect`, which checks state and expiry
 * before `exchange` trades the code for a token. The shared `flow` pointer is null when nothing is
 * under way, and `endFlow` is the one place that clears it. A caller learns the outcome from the
 * `loggedIn` or `failed` signal.
 */
#include "KTSocialLogin.h"

#include "KTLoopbackRedirect.h"
#include "KTPkce.h"
#include "KTSocialLoginExchange.h"
#include "platform/KTClock.h"
#include "platform/KTConfig.h"
#include "platform/KTLogging.h"
#include "platform/KTUrlOpener.h"

#include <QCoreApplication>
#include <QNetworkReply>
#include <QPointer>
#include <QUrlQuery>

#include <memory>
#include <utility>

// Lives from `logIn` to `endFlow`. The verifier and redirect address must not change in between,
// because the token request has to match what the authorization page was given.
struct KTSocialLogin::Flow {
    QString verifier;
    QString state;
    QString redirectUri;
    QDateTime expires;
    KTLoopbackRedirect *listener = nullptr;
    QPointer<QNetworkReply> exchange;  // its manager may go first at exit
    bool redirected = false;  // a flow takes one redirect, whatever came of it
};

namespace {
// How long the person may take at the provider; a redirect after that starts nothing.
constexpr qint64 flowLifetimeSeconds = 10 * 60;
const QString schemeRedirect = QStringLiteral("savorlane://oauth/callback");
const QString scope = QStringLiteral("public_profile email user_location");

bool isSchemeRedirect(const QUrl &url)
{
    return url.scheme().compare(QLatin1String("savorlane"), Qt::CaseInsensitive) == 0
           && url.host().compare(QLatin1String("oauth"), Qt::CaseInsensitive) == 0 && url.path() == QLatin1String("/callback");
}
}

KTSocialLogin &KTSocialLogin::shared()
{
    // Owned by the application object, like the network manager its exchange uses.
    static KTSocialLogin *instance = new KTSocialLogin(QCoreApplication::instance());
    return *instance;
}

KTSocialLogin::KTSocialLogin(QObject *parent)
    : QObject(parent)
{
}

KTSocialLogin::~KTSocialLogin()
{
    // The flow is a plain struct with no QObject parent, so nothing else would free it.
    endFlow();
}

bool KTSocialLogin::isPending() const
{
    // An expired flow counts as not pending although its object stays until `endFlow` runs, so a
    // person who closed the browser can start again after ten minutes.
    return flow && KTClock::now() < flow->expires;
}

bool KTSocialLogin::logIn()
{
    if (isPending())
        return false;
    // Frees an expired flow that no redirect finished, and closes its listener, before the pointer
    // is overwritten.
    endFlow();
    flow = new Flow;
    flow->verifier = KTPkce::randomText();
    flow->state = KTPkce::randomText();
    flow->expires = KTClock::now().addSecs(flowLifetimeSeconds);
    flow->listener = new KTLoopbackRedirect([this](const QUrlQuery &query) { return onRedirect(query); }, this);
    // Without a loopback listener the browser comes back through the application's scheme.
    flow->redirectUri = flow->listener->listen() ? flow->listener->redirectUri() : schemeRedirect;

    QUrlQuery query;
    const auto add = [&query](const QString &name, const QString &value) {
        // Values are encoded here because QUrlQuery leaves a '+' as it is, which form decoding
        // reads as a space. The spaces in `scope` become %20.
        query.addQueryItem(name, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    };
    add(QStringLiteral("response_type"), QStringLiteral("code"));
    add(QStringLiteral("client_id"), KTConfig::oauthClientId());
    add(QStringLiteral("redirect_uri"), flow->redirectUri);
    add(QStringLiteral("scope"), scope);
    add(QStringLiteral("state"), flow->state);
    add(QStringLiteral("code_challenge"), KTPkce::challenge(flow->verifier));
    add(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
    QUrl page = KTConfig::oauthBase().resolved(QUrl(QStringLiteral("authorize")));
    page.setQuery(query.toString(QUrl::FullyEncoded), QUrl::StrictMode);
    qCInfo(lcAccount) << "social sign-in: opening the provider's page";
    // A browser that does not open still makes this return true; the caller hears of it through
    // `failed`.
    if (!KTUrlOpener::open(page)) {
        endFlow();
        fail(ErrorKind::Unexpected, {}, QStringLiteral("no browser opened the provider's page"));
    }
    return true;
}

bool KTSocialLogin::handleOpenURL(const QUrl &url)
{
    if (!isSchemeRedirect(url))
        return false;
    // The result is not passed on: a URL of this shape counts as handled even when the redirect
    // was ignored.
    onRedirect(QUrlQuery(url.query(QUrl::FullyEncoded)));
    return true;
}

bool KTSocialLogin::onRedirect(const QUrlQuery &query)
{
    if (!flow || flow->redirected) {
        qCInfo(lcAccount) << "social sign-in: redirect ignored, no sign-in is waiting for one";
        return false;
    }
    // Compared before the expiry, so a stray request with another state can neither end the flow
    // nor report a failure.
    if (query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded) != flow->state) {
        qCInfo(lcAccount) << "social sign-in: redirect ignored, its state is not the pending one";
        return false;
    }
    if (KTClock::now() >= flow->expires) {
        endFlow();
        fail(ErrorKind::InvalidSession, {}, QStringLiteral("the sign-in took longer than allowed"));
        return false;
    }
    // Set before the exchange starts, so a repeated redirect with the same state is ignored while
    // the token request runs.
    flow->redirected = true;
    flow->listener->close();
    const QString error = query.queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded);
    const QString code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    // An error wins even when a code came with it, and a redirect with neither counts as a failure
    // too.
    if (!error.isEmpty() || code.isEmpty()) {
        const QString description = query.queryItemValue(QStringLiteral("error_description"), QUrl::FullyDecoded);
        endFlow();
        failFromProvider(error, description);
        return true;
    }
    exchange(code);
    return true;
}

void KTSocialLogin::failFromProvider(const QString &error, const QString &description)
{
    // Tested first, so declining is reported as a cancellation even when the provider sent a
    // description along.
    if (error == QLatin1String("access_denied"))
        return fail(ErrorKind::Cancelled, {}, QStringLiteral("declined at the provider"));
    const QString message = KTSocialLoginExchange::plainMessage(description);
    if (!message.isEmpty())
        return fail(ErrorKind::UserMessage, message, QStringLiteral("the provider refused with a message"));
    fail(ErrorKind::Unexpected, {}, error.isEmpty() ? QStringLiteral("a redirect without a code")
                                                    : QStringLiteral("the provider refused without a message"));
}

void KTSocialLogin::exchange(const QString &code)
{
    QNetworkReply *reply = KTSocialLoginExchange::requestToken(code, flow->verifier, flow->redirectUri);
    flow->exchange = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        // Aborting in `endFlow` emits `finished` at once with `flow` already null, and this test
        // drops that call. It also drops a late reply that belongs to an earlier flow.
        if (!flow || flow->exchange != reply)
            return;
        const KTSocialLoginExchange::TokenAnswer answer = KTSocialLoginExchange::readTokenAnswer(*reply);
        // The reply has finished and been read by now, so the abort inside has no effect, and
        // asking twice for deletion is harmless.
        endFlow();
        if (!answer.token.isEmpty()) {
            // Stored before the signal, so a slot of `loggedIn` can already call `accessToken`.
            token = answer.token;
            qCInfo(lcAccount) << "social sign-in: signed in at the provider";
            emit loggedIn();
            return;
        }
        fail(answer.invalidGrant ? ErrorKind::InvalidSession : ErrorKind::Unexpected, {}, answer.problem);
    });
}

void KTSocialLogin::fail(ErrorKind kind, const QString &userMessage, const QString &description)
{
    qCInfo(lcAccount).noquote() << "social sign-in failed:" << description;
    // Told after the current call returns, so a screen never hears of a press inside it.
    const Error error{kind, userMessage, description};
    QMetaObject::invokeMethod(this, [this, error] { emit failed(error); }, Qt::QueuedConnection);
}

void KTSocialLogin::endFlow()
{
    // Taken out first: aborting the exchange reports its end at once.
    std::unique_ptr<Flow> ending(std::exchange(flow, nullptr));
    if (!ending)
        return;
    if (ending->exchange) {
        ending->exchange->abort();
        ending->exchange->deleteLater();
    }
    // The listener may be the caller; it goes once its reply is written.
    ending->listener->close();
    ending->listener->deleteLater();
}

QString KTSocialLogin::accessToken() const
{
    return token;
}

void KTSocialLogin::dropToken()
{
    token.clear();
}

void KTSocialLogin::reset()
{
    // Ends quietly: the aborted exchange emits neither `loggedIn` nor `failed`.
    endFlow();
    dropToken();
}
