#pragma once

#include <QString>
#include <QUrl>

// The deployment settings of this build, each overridable by one environment variable for
// development (the same in the app and every tool). An override that breaks its rule is
// reported and ignored, so the application never talks to a half-formed address.
namespace KTConfig {
QUrl apiBase();           // SAVORLANE_API_BASE: https (http only on loopback), ends in "/"
QString apiKey();         // the KT-Key header value
QUrl contentBase();       // SAVORLANE_CONTENT_BASE: http or https, ends in "/"
QString caFile();
QUrl oauthBase();         // SAVORLANE_OAUTH_BASE: the identity provider, same rule as the API base
QString oauthClientId();  // SAVORLANE_OAUTH_CLIENT_ID: how the provider knows this app         // SAVORLANE_CA_FILE: extra PEM certificates to trust, or empty
QString backgroundSessionIdentifier();
QString analyticsKey();
QString crashReporterKey();
QUrl termsUrl();          // SAVORLANE_TERMS_URL: the terms page, http or https
QUrl privacyUrl();        // SAVORLANE_PRIVACY_URL: the privacy-policy page, http or https
QString termsDateText();  // "Terms and Conditions Date", yyyy-MM-dd
// The addresses and words of mail the app writes (support questions, shared recipes).
QString supportEmail();   // SAVORLANE_SUPPORT_EMAIL: a plain mail address (name@domain)
QUrl websiteUrl();        // SAVORLANE_WEBSITE_URL: http or https
QUrl facebookUrl();       // SAVORLANE_FACEBOOK_URL: http or https
QString twitterAccount(); // SAVORLANE_TWITTER_ACCOUNT: letters, digits and "_", 1 to 15, no "@"
QString footerLine();     // SAVORLANE_FOOTER_LINE: one line of text
QString shortVersion();
QString errorDomain();

// The rule an address override must meet; empty when it is acceptable, else the reason.
// With `requireHttps`, plain http is still allowed to a loopback host.
QString checkBaseAddress(const QString &text, bool requireHttps);
// The rule a page address override must meet: an absolute http or https address.
QString checkPageAddress(const QString &text);
// The rule a support address override must meet: name@domain and nothing a mailto: address
// or a mail header could read as more (no spaces, "?", "&", "," or line breaks).
QString checkMailAddress(const QString &text);
}
