/*
 * Builds a kit scene in the engine and QML context of an item already in a scene, with the given
 * properties set before the object completes. Failure gives null.
 */
#include "KTSceneObject.h"

#include "KTStoryboard.h"
#include "platform/KTLogging.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

QObject *KTSceneObject::create(QQuickItem *context, const QString &identifier, QObject *owner,
                               const QVariantMap &properties)
{
    auto *engine = qmlEngine(context);
    if (!engine) {
        qCWarning(lcScreens).noquote() << identifier << "needs a view that belongs to a scene";
        return nullptr;
    }
    QQmlComponent component(engine, QUrl(KTStoryboard::kitSceneUrl(identifier)));
    QObject *root = component.createWithInitialProperties(properties, qmlContext(context));
    if (!root) {
        qCCritical(lcScreens).noquote() << "scene" << identifier << "failed to load:" << component.errorString();
        return nullptr;
    }
    // Keeps the QML garbage collector off the object, whose life then follows its C++ parent.
    QQmlEngine::setObjectOwnership(root, QQmlEngine::CppOwnership);
    root->setParent(owner);
    return root;
}
