/*
 * Shows a content screen in a popover frame built from a kit scene and ties their lifetimes to one
 * controller. Content reaches the second present() either ready made or built by name in the
 * first, and from there that function disposes of it even when showing fails. Closing runs through
 * the frame's signals: dismiss() only asks it to close, aboutToHide takes the popover off the open
 * list and warns the content, and closed deletes the controller.
 */
#include "KTPopoverController.h"

#include "KTPopoverContentController.h"
#include "KTSceneObject.h"
#include "KTStoryboard.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace {
// Entries turn null when a popover is destroyed without closing, for example along with its
// window, so readers must skip nulls.
QList<QPointer<KTPopoverController>> &openList()
{
    static QList<QPointer<KTPopoverController>> popovers;
    return popovers;
}
}

KTPopoverController::KTPopoverController(QObject *owner)
    : QObject(owner)
{
}

KTPopoverController::~KTPopoverController()
{
    // The frame goes first, so it never holds a content item that is already gone.
    if (contentScreen)
        contentScreen->setParentItem(nullptr);
    delete popup;
}

KTPopoverController *KTPopoverController::present(const QString &identifier, QQuickItem *anchor, const QSizeF &size)
{
    auto *engine = anchor ? qmlEngine(anchor) : nullptr;
    if (!engine || !anchor->window())
        return nullptr;
    auto *screen = KTStoryboard::instantiate(*engine, identifier);
    auto *content = qobject_cast<KTPopoverContentController *>(screen);
    if (!content) {
        delete screen;
        return nullptr;
    }
    return present(content, anchor, size);
}

KTPopoverController *KTPopoverController::present(KTPopoverContentController *content, QQuickItem *anchor, const QSizeF &size)
{
    if (!content)
        return nullptr;
    if (!anchor || !anchor->window()) {
        delete content;
        return nullptr;
    }
    auto *popover = new KTPopoverController(anchor->window()->contentItem());
    // From here the controller owns the content, so deleting the controller on failure deletes the
    // content too.
    content->setParent(popover);
    content->setSize(size);
    popover->contentScreen = content;
    popover->popup = KTSceneObject::create(anchor, QStringLiteral("KTPopover"), popover,
                                           {{QStringLiteral("parent"), QVariant::fromValue(anchor)},
                                            {QStringLiteral("contentItem"), QVariant::fromValue<QQuickItem *>(content)},
                                            {QStringLiteral("width"), size.width()},
                                            {QStringLiteral("height"), size.height()}});
    if (!popover->popup) {
        delete popover;
        return nullptr;
    }
    content->popover = popover;
    // Deletion is deferred because the destructor deletes the frame, which is still emitting this
    // signal.
    connect(popover->popup, SIGNAL(closed()), popover, SLOT(deleteLater()));
    connect(popover->popup, SIGNAL(aboutToHide()), popover, SIGNAL(dismissed()));
    // Connected before present() returns, so a listener the caller adds to dismissed later finds
    // isOpen() already false.
    connect(popover, &KTPopoverController::dismissed, popover, &KTPopoverController::closed);
    openList().append(popover);
    content->viewWillAppear(true);
    QMetaObject::invokeMethod(popover->popup, "open");
    return popover;
}

QList<KTPopoverController *> KTPopoverController::openPopovers()
{
    QList<KTPopoverController *> popovers;
    for (const auto &popover : openList()) {
        if (popover && !popover->closing)
            popovers.append(popover);
    }
    return popovers;
}

bool KTPopoverController::isOpen() const
{
    return !closing && popup && popup->property("visible").toBool();
}

void KTPopoverController::dismiss(bool animated)
{
    if (closing || !popup)
        return;
    popup->setProperty("animatedExit", animated);
    QMetaObject::invokeMethod(popup, "close");
}

void KTPopoverController::closed()
{
    // Set before the content is told, so a dismiss() call from its viewWillDisappear returns at
    // once.
    closing = true;
    openList().removeAll(this);
    if (contentScreen)
        contentScreen->viewWillDisappear(true);
}
