#include "KTSegue.h"

#include "KTBaseViewController.h"

#include <QQuickItem>

KTSegue::KTSegue(QObject *parent)
    : QObject(parent)
{
}

void KTSegue::setIdentifier(const QString &identifier)
{
    if (name == identifier)
        return;
    name = identifier;
    emit identifierChanged();
}

void KTSegue::setDestination(const QString &destination)
{
    if (scene == destination)
        return;
    scene = destination;
    emit destinationChanged();
}

void KTSegue::setKind(Kind kind)
{
    if (presentation == kind)
        return;
    presentation = kind;
    emit kindChanged();
}

bool KTSegue::trigger(QObject *sender)
{
    auto *screen = owningScreen(this);
    return screen && screen->triggerSegueWithIdentifier(name, sender);
}

namespace {
// Items go up through their visual parents (an embedded screen's items are its own even though
// the embedding screen owns it), other objects through their QObject parents.
QObject *above(const QObject *object)
{
    auto *item = qobject_cast<const QQuickItem *>(object);
    if (item && item->parentItem())
        return item->parentItem();
    return object->parent();
}
}

KTBaseViewController *KTSegue::owningScreen(const QObject *object)
{
    for (QObject *ancestor = object ? above(object) : nullptr; ancestor; ancestor = above(ancestor)) {
        if (auto *screen = qobject_cast<KTBaseViewController *>(ancestor))
            return screen;
    }
    return nullptr;
}
