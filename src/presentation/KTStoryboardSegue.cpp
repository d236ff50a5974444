/*
 * Decides whether a destination can be shown in the way its segue asks, then hands it to the
 * navigation stack, modal segue, popover or container that shows it. perform() runs refusal()
 * first, so the branches after it rely on the casts, stack and items already checked there. Source
 * and destination are weak pointers, so a screen destroyed in the meantime counts as missing.
 */
#include "KTStoryboardSegue.h"

#include "KTBaseViewController.h"
#include "KTMainNavController.h"
#include "KTModalSegue.h"
#include "KTModalViewController.h"
#include "KTPopoverContentController.h"
#include "KTPopoverController.h"

#include <QQuickWindow>

KTStoryboardSegue::KTStoryboardSegue(QString identifier, KTSegue::Kind kind, KTBaseViewController *source,
                                     KTBaseViewController *destination)
    : name(std::move(identifier))
    , presentation(kind)
    , source(source)
    , destination(destination)
{
}

QString KTStoryboardSegue::refusal() const
{
    if (!source || !destination)
        return QStringLiteral("it has no source or no destination");
    switch (presentation) {
    case KTSegue::Push:
        return source->navigationController() ? QString() : QStringLiteral("its source is on no navigation stack");
    case KTSegue::Modal:
        return qobject_cast<KTModalViewController *>(destination) ? QString()
                                                                  : QStringLiteral("its destination is no modal panel");
    case KTSegue::Popover:
        if (!qobject_cast<KTPopoverContentController *>(destination))
            return QStringLiteral("its destination is no popover content");
        return anchorItem && anchorItem->window() ? QString() : QStringLiteral("it has nothing on screen to open beside");
    case KTSegue::Embed:
        return containerItem ? QString() : QStringLiteral("it has no container");
    }
    return QStringLiteral("its kind is unknown");
}

bool KTStoryboardSegue::perform()
{
    // A null string means the segue may run, so a reason to refuse must be a non-null string.
    if (!refusal().isNull())
        return false;
    switch (presentation) {
    case KTSegue::Push:
        source->navigationController()->pushViewController(destination, true);
        return true;
    case KTSegue::Modal:
        KTModalSegue(name, source, qobject_cast<KTModalViewController *>(destination)).perform();
        return true;
    case KTSegue::Popover: {
        auto *content = qobject_cast<KTPopoverContentController *>(destination);
        // isEmpty() is true when either side is zero or less, so a preferred size of 300 by 0
        // falls back to the content's current size.
        const QSizeF size = content->preferredContentSize().isEmpty() ? content->size() : content->preferredContentSize();
        popover = KTPopoverController::present(content, anchorItem, size);
        return popover != nullptr;
    }
    case KTSegue::Embed:
        // Placed and sized before it is added, so it already fills the container when the source
        // takes it in.
        destination->setPosition(QPointF());
        destination->setSize(containerItem->size());
        source->containerAddChildViewController(destination, KTView(containerItem));
        return true;
    }
    return false;
}
