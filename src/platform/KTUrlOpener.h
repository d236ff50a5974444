#pragma once

#include <QString>
#include <QUrl>

class QObject;

// Hands an address to whatever opens it: the mail composer for "mailto:", the browser for web
// pages. A handler installed here for a scheme (a test's recorder, or a panel of the app's own)
// is called instead of the desktop's application.
namespace KTUrlOpener {
bool open(const QUrl &url);
// `method` is a slot or invokable of `receiver` taking one QUrl.
void setHandler(const QString &scheme, QObject *receiver, const char *method);
void unsetHandler(const QString &scheme);
// Whether an address of the scheme would reach anything: a handler installed here, or the
// desktop's default application for it. Sending mail is offered only when "mailto" can open.
bool canOpen(const QString &scheme);
}
