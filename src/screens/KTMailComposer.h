#pragma once

#include <QUrl>

class QQuickItem;

// The mail composer's stand-in: a "mailto:" address handed to the desktop's mail handler.
namespace KTMailComposer {
// Whether a mail handler is there to take an address.
bool canSendMail();
// Opens the address in the mail handler; without one, the alert over `context` that asks for
// a mail account instead.
void compose(QQuickItem *context, const QUrl &mailto);
}
