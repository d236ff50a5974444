/*
 * Serves deployment settings from the constants in kt::buildconfig, letting an environment
 * variable replace some of them. Address, page and text overrides go through three helpers that
 * share one path: read the variable, ask a check for a reason to refuse it, then either return the
 * override or log the reason and fall back to the built-in value. The checks return an empty
 * string for acceptable text. Nothing is cached, so a changed variable shows at the next call and
 * a refused one is logged at each call.
 */
#include "KTConfig.h"

#include "KTLogging.h"
#include "config.h"

#include <QHostAddress>
#include <QRegularExpression>

#include <functional>

namespace {
QUrl baseAddress(const char *variable, const char *builtIn, bool requireHttps)
{
    // An unset variable and one set to nothing both read as empty, so either selects the built-in
    // address without a log entry.
    const QString override = qEnvironmentVariable(variable);
    if (override.isEmpty())
        return QUrl(QString::fromUtf8(builtIn));
    const QString problem = KTConfig::checkBaseAddress(override, requireHttps);
    if (problem.isEmpty())
        return QUrl(override);
    qCCritical(lcPlatform).noquote() << variable << "ignored:" << problem;
    return QUrl(QString::fromUtf8(builtIn));
}

// An override of a text setting, taken when `problem` finds nothing wrong with it.
QString checkedText(const char *variable, const char *builtIn, const std::function<QString(const QString &)> &problem)
{
    // `problem` sees only a non-empty override; the built-in text is returned without passing
    // through it.
    const QString override = qEnvironmentVariable(variable);
    if (override.isEmpty())
        return QString::fromUtf8(builtIn);
    const QString reason = problem(override);
    if (reason.isEmpty())
        return override;
    qCCritical(lcPlatform).noquote() << variable << "ignored:" << reason;
    return QString::fromUtf8(builtIn);
}

// For pages that are opened as they stand: unlike a base address, the override may lack a final
// slash or carry a query or fragment.
QUrl pageAddress(const char *variable, const char *builtIn)
{
    const QString override = qEnvironmentVariable(variable);
    if (override.isEmpty())
        return QUrl(QString::fromUtf8(builtIn));
    const QString problem = KTConfig::checkPageAddress(override);
    if (problem.isEmpty())
        return QUrl(override);
    qCCritical(lcPlatform).noquote() << variable << "ignored:" << problem;
    return QUrl(QString::fromUtf8(builtIn));
}
}

QString KTConfig::checkBaseAddress(const QString &text, bool requireHttps)
{
    // Strict mode makes malformed text invalid instead of repairing it. The host test then refuses
    // relative text such as "api/v1/", which parses as a valid URL but names no server.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return QStringLiteral("\"%1\" is not an absolute address").arg(text);
    const QString scheme = url.scheme();
    const bool loopback = QHostAddress(url.host()).isLoopback() || url.host() == QLatin1String("localhost");
    if (requireHttps && scheme != QLatin1String("https") && !loopback)
        return QStringLiteral("\"%1\" must use https").arg(text);
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        return QStringLiteral("\"%1\" must use http or https").arg(text);
    if (!url.path().endsWith(QLatin1Char('/')) || url.hasQuery() || url.hasFragment())
        return QStringLiteral("\"%1\" must end in \"/\"").arg(text);
    return {};
}

QString KTConfig::checkPageAddress(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return QStringLiteral("\"%1\" is not an absolute address").arg(text);
    if (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))
        return QStringLiteral("\"%1\" must use http or https").arg(text);
    return {};
}

QString KTConfig::checkMailAddress(const QString &text)
{
    // The pattern is built once, at the first call. The domain may be a single label, so
    // cook@localhost passes.
    static const QRegularExpression address(QStringLiteral("^[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)*$"));
    if (!address.match(text).hasMatch())
        return QStringLiteral("\"%1\" is not a plain mail address").arg(text);
    return {};
}

QUrl KTConfig::apiBase()
{
    return baseAddress("SAVORLANE_API_BASE", kt::buildconfig::apiBase, true);
}

QString KTConfig::apiKey()
{
    return QString::fromUtf8(kt::buildconfig::apiKey);
}

QUrl KTConfig::contentBase()
{
    return baseAddress("SAVORLANE_CONTENT_BASE", kt::buildconfig::contentBase, false);
}

QString KTConfig::caFile()
{
    // There is no built-in counterpart, and the path is returned without testing that the file
    // exists.
    return qEnvironmentVariable("SAVORLANE_CA_FILE");
}

QUrl KTConfig::oauthBase()
{
    return baseAddress("SAVORLANE_OAUTH_BASE", kt::buildconfig::oauthBase, true);
}

QString KTConfig::oauthClientId()
{
    // The only override taken without a check: any non-empty text replaces the built-in
    // identifier.
    const QString override = qEnvironmentVariable("SAVORLANE_OAUTH_CLIENT_ID");
    return override.isEmpty() ? QString::fromUtf8(kt::buildconfig::oauthClientId) : override;
}

QString KTConfig::backgroundSessionIdentifier()
{
    return QString::fromUtf8(kt::buildconfig::backgroundSessionId);
}

QString KTConfig::analyticsKey()
{
    return QString::fromUtf8(kt::buildconfig::analyticsKey);
}

QString KTConfig::crashReporterKey()
{
    return QString::fromUtf8(kt::buildconfig::crashReporterKey);
}

QUrl KTConfig::termsUrl()
{
    return pageAddress("SAVORLANE_TERMS_URL", kt::buildconfig::termsUrl);
}

QUrl KTConfig::privacyUrl()
{
    return pageAddress("SAVORLANE_PRIVACY_URL", kt::buildconfig::privacyUrl);
}

QString KTConfig::supportEmail()
{
    return checkedText("SAVORLANE_SUPPORT_EMAIL", kt::buildconfig::supportEmail, checkMailAddress);
}

QUrl KTConfig::websiteUrl()
{
    return pageAddress("SAVORLANE_WEBSITE_URL", kt::buildconfig::websiteUrl);
}

QUrl KTConfig::facebookUrl()
{
    return pageAddress("SAVORLANE_FACEBOOK_URL", kt::buildconfig::facebookUrl);
}

QString KTConfig::twitterAccount()
{
    return checkedText("SAVORLANE_TWITTER_ACCOUNT", kt::buildconfig::twitterAccount, [](const QString &text) {
        static const QRegularExpression account(QStringLiteral("^[A-Za-z0-9_]{1,15}$"));
        return account.match(text).hasMatch() ? QString() : QStringLiteral("\"%1\" is not an account name").arg(text);
    });
}

QString KTConfig::footerLine()
{
    return checkedText("SAVORLANE_FOOTER_LINE", kt::buildconfig::footerLine, [](const QString &text) {
        const bool breaks = text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
        // The reason leaves the text out, since noquote() would write its line breaks into the log
        // unescaped.
        return breaks ? QStringLiteral("the text is more than one line") : QString();
    });
}

QString KTConfig::termsDateText()
{
    return QString::fromUtf8(kt::buildconfig::termsDate);
}

QString KTConfig::shortVersion()
{
    return QString::fromUtf8(kt::buildconfig::shortVersion);
}

QString KTConfig::errorDomain()
{
    return QString::fromUtf8(kt::buildconfig::errorDomain);
}
