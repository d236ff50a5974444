/*
 * Opens a mailto address or shows an alert over the caller's screen, depending on whether the
 * mailto scheme can be opened. compose() asks this itself, so a caller need not call canSendMail()
 * first.
 */
#include "KTMailComposer.h"

#include "presentation/KTAlertView.h"
#include "platform/KTLocalized.h"
#include "platform/KTUrlOpener.h"

bool KTMailComposer::canSendMail()
{
    return KTUrlOpener::canOpen(QStringLiteral("mailto"));
}

void KTMailComposer::compose(QQuickItem *context, const QUrl &mailto)
{
    if (canSendMail()) {
        KTUrlOpener::open(mailto);
        return;
    }
    KTAlertView::show(context, KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "Enable Email")),
                      KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "Please add an email account to your device")),
                      KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "OK")));
}
