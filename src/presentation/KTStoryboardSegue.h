#pragma once

#include "KTPopoverController.h"
#include "KTSegue.h"

#include <QPointer>
#include <QQuickItem>
#include <QString>

class KTBaseViewController;

// One run of a segue: what the source screen's prepareForSegue sees (the identifier, the source
// and the destination already built from its scene) and what then shows the destination.
class KTStoryboardSegue
{
public:
    KTStoryboardSegue(QString identifier, KTSegue::Kind kind, KTBaseViewController *source,
                      KTBaseViewController *destination);

    QString identifier() const { return name; }
    KTSegue::Kind kind() const { return presentation; }
    KTBaseViewController *sourceViewController() const { return source; }
    KTBaseViewController *destinationViewController() const { return destination; }
    void setDestination(KTBaseViewController *screen) { destination = screen; }

    // Embed: the item of the source's scene the destination fills.
    QQuickItem *container() const { return containerItem; }
    void setContainer(QQuickItem *container) { containerItem = container; }
    // Popover: the item it opens beside (the sender when it is an item, else the source).
    QQuickItem *anchor() const { return anchorItem; }
    void setAnchor(QQuickItem *anchor) { anchorItem = anchor; }
    // Popover: the popover that shows the destination, once performed.
    KTPopoverController *popoverController() const { return popover; }

    // Null when the destination can be shown this way; otherwise why not, for the log.
    QString refusal() const;
    // Shows the destination, which its source, stack or popover then owns; false when it could not.
    bool perform();

private:
    QString name;
    KTSegue::Kind presentation;
    QPointer<KTBaseViewController> source;
    QPointer<KTBaseViewController> destination;
    QPointer<QQuickItem> containerItem;
    QPointer<QQuickItem> anchorItem;
    QPointer<KTPopoverController> popover;
};
