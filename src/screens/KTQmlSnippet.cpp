#include "KTQmlSnippet.h"

#include "platform/KTLogging.h"

#include <QQmlComponent>
#include <QQmlEngine>

QObject *KTQmlSnippet::create(QQmlEngine *engine, QQmlContext *context, const QByteArray &scene, const char *className,
                              const QString &purpose)
{
    QQmlComponent component(engine);
    component.setData(scene, QUrl());
    QObject *made = component.create(context);
    if (!made) {
        qCWarning(lcScreens).noquote() << "could not make" << purpose << "-" << component.errorString();
        return nullptr;
    }
    if (!made->inherits(className)) {
        qCWarning(lcScreens).noquote() << "could not make" << purpose << "- the scene made a" << made->metaObject()->className();
        delete made;
        return nullptr;
    }
    QQmlEngine::setObjectOwnership(made, QQmlEngine::CppOwnership);
    return made;
}
