/*
 * Turns a recipe into the parts of a sharing e-mail and packs them into a "mailto:" URL. Text
 * passes through one encoding for each layer it enters: HTML escaping inside the body, then
 * percent-encoding when mailUrl() puts the finished body or subject into the query. The functions
 * keep no state, and a recipe's absent fields count as empty strings.
 */
#include "KTSharingMarkup.h"

#include "model/KTRecipe.h"
#include "platform/KTConfig.h"

#include <QUrlQuery>

namespace {
QString ingredientsHtml(const QString &text)
{
    // Escaping comes first; the other way round the inserted line breaks would be escaped too and
    // show as text. "Salt & oil\n1 egg" becomes "Salt &amp; oil<br/>1 egg".
    QString html = text.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br/>"));
    if (!html.endsWith(QLatin1String("<br />")))
        html += QLatin1String("<br />");
    return html;
}

QString link(const QString &address, const QString &text)
{
    // Both values go into one arg() call, which fills the markers in a single pass. With chained
    // calls, a "%20" in the address could be taken for a marker.
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(address.toHtmlEscaped(), text.toHtmlEscaped());
}

// The app's own link to the class; the hrid is one path segment, whatever it holds.
QString classLink(const KTRecipe &recipe)
{
    const QString hrid = recipe.hrid().value_or(QString());
    // A slash is encoded too: "a/b" becomes "a%2Fb".
    return QStringLiteral("savorlane://cookingClass/") + QString::fromLatin1(QUrl::toPercentEncoding(hrid));
}

// Each field's value is percent-encoded whole before it goes into the query, so "&", "#", "%"
// and "+" stay part of the value instead of ending it or being read as a space.
QString encodedValue(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}
}

QString KTSharingMarkup::markup(const KTRecipe &recipe)
{
    QString body = QStringLiteral("<b>%1</b><br/><br/>").arg(recipe.name().value_or(QString()).toHtmlEscaped());
    body += link(classLink(recipe), QStringLiteral("Go to this cooking class in Savorlane [If you're reading this on your iPad or iPhone]"));
    body += QLatin1String("</p>");
    body += QLatin1String("<i>Ingredients</i><br/><br/>") + ingredientsHtml(recipe.ingredientsText().value_or(QString()))
            + QLatin1String("<br/>");
    const QString twitter = KTConfig::twitterAccount();
    body += link(KTConfig::websiteUrl().toString(), QStringLiteral("Website")) + QLatin1String(" | ")
            + link(KTConfig::facebookUrl().toString(), QStringLiteral("Facebook")) + QLatin1String(" | ")
            + link(QStringLiteral("https://twitter.com/") + twitter, QLatin1Char('@') + twitter);
    body += QStringLiteral("<p style=\"color:gray;font-size:6pt;\">%1</p>").arg(KTConfig::footerLine().toHtmlEscaped());
    return body;
}

QString KTSharingMarkup::subject(const KTRecipe &recipe)
{
    // Left as plain text, because a mail subject is not HTML; mailUrl() does the encoding.
    return QStringLiteral("%1 [Savorlane]").arg(recipe.name().value_or(QString()));
}

QUrl KTSharingMarkup::mailUrl(const QString &subject, const QString &body, const QString &recipient)
{
    QUrlQuery fields;
    // "Salt & Oil" is passed on as "Salt%20%26%20Oil".
    fields.addQueryItem(QStringLiteral("subject"), encodedValue(subject));
    if (!body.isEmpty())
        fields.addQueryItem(QStringLiteral("body"), encodedValue(body));
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(recipient);
    url.setQuery(fields);
    return url;
}
