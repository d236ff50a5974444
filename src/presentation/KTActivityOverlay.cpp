/*
 * Pairs a controller object, owned by the covered view, with a popup built by KTSceneObject. The
 * controller outlives the call to remove and is deleted by the popup's closed signal.
 */
#include "KTActivityOverlay.h"

#include "KTSceneObject.h"

#include <QQuickItem>

KTActivityOverlay::KTActivityOverlay(QQuickItem *view, QString text, Background background)
    : QObject(view)
    , label(std::move(text))
    , shade(background)
{
}

KTActivityOverlay *KTActivityOverlay::show(QQuickItem *view, const QString &text, Background background)
{
    if (!view)
        return nullptr;
    auto *overlay = new KTActivityOverlay(view, text, background);
    overlay->popup = KTSceneObject::create(view, QStringLiteral("KTActivityOverlay"), overlay,
                                           {{QStringLiteral("parent"), QVariant::fromValue(view)},
                                            {QStringLiteral("text"), text},
                                            {QStringLiteral("dimmed"), background == Background::Dimmed}});
    if (!overlay->popup) {
        delete overlay;
        return nullptr;
    }
    QMetaObject::invokeMethod(overlay->popup, "open");
    return overlay;
}

KTActivityOverlay *KTActivityOverlay::overlayOver(const QQuickItem *view)
{
    if (!view)
        return nullptr;
    // Children are listed in creation order, so the reverse walk meets the newest first; overlays
    // on nested views are not searched.
    const auto overlays = view->findChildren<KTActivityOverlay *>(Qt::FindDirectChildrenOnly);
    for (auto it = overlays.crbegin(); it != overlays.crend(); ++it) {
        if (!(*it)->removing)
            return *it;
    }
    return nullptr;
}

bool KTActivityOverlay::isShowing() const
{
    return popup && popup->property("visible").toBool();
}

void KTActivityOverlay::remove(bool animated)
{
    if (removing)
        return;
    removing = true;
    // A popup that is already destroyed will never emit closed, so the deletion is scheduled
    // directly.
    if (!popup) {
        deleteLater();
        return;
    }
    popup->setProperty("animatedExit", animated);
    // Connected before close is invoked, as closed may be emitted during that call.
    connect(popup, SIGNAL(closed()), this, SLOT(deleteLater()));
    QMetaObject::invokeMethod(popup, "close");
}
