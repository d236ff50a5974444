/*
 * Holds the segue identifier and scene name that the owning screen reads when it embeds a child,
 * and resizes embedded screens along with itself.
 */
#include "KTContainerView.h"

#include "KTBaseViewController.h"

KTContainerView::KTContainerView(QQuickItem *parent)
    : QQuickItem(parent)
{
}

void KTContainerView::setSegue(const QString &segue)
{
    if (identifier == segue)
        return;
    identifier = segue;
    emit segueChanged();
}

void KTContainerView::setDestination(const QString &destination)
{
    if (scene == destination)
        return;
    scene = destination;
    emit destinationChanged();
}

void KTContainerView::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    for (auto *child : childItems()) {
        // Only screens are stretched; other items placed in the container keep their own size.
        if (qobject_cast<KTBaseViewController *>(child))
            child->setSize(newGeometry.size());
    }
}
