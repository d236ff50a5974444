/*
 * Closes the popover through a weak pointer, so hide() does nothing once it is destroyed.
 */
#include "KTPopoverContentController.h"

#include "KTPopoverController.h"

KTPopoverContentController::KTPopoverContentController(QQuickItem *parent)
    : KTBaseViewController(parent)
{
}

void KTPopoverContentController::hide()
{
    if (popover)
        popover->dismiss(true);
}
