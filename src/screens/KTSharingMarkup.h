#pragma once

#include <QString>
#include <QUrl>

class KTRecipe;

// The e-mail that shares a recipe, built one way for every screen that sends it. Server text
// (the name, the ingredients) is escaped for HTML, and the address carries it fully encoded, so
// no character of a recipe can break the markup or add fields to the message.
namespace KTSharingMarkup {
// The HTML body: the name in bold, a link into the app, the ingredients and the service's links.
QString markup(const KTRecipe &recipe);
// "<name> [Savorlane]".
QString subject(const KTRecipe &recipe);
// A "mailto:" address to `recipient` (none when empty) with the subject and the body as its
// fields; an empty body is left out.
QUrl mailUrl(const QString &subject, const QString &body, const QString &recipient = {});
}
