#include "KTQmlSnippet.h"

#include "platform/KTLogging.h"

#include <QHash>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>

namespace {
// Each line is compiled once per engine: a step's players are made as the step becomes current,
// where compiling the line again would delay its first frame. A component lives with its engine;
// an engine made later at the same address finds a null pointer and compiles anew.
QQmlComponent *compiled(QQmlEngine *engine, const QByteArray &scene)
{
    static QHash<std::pair<QQmlEngine *, QByteArray>, QPointer<QQmlComponent>> components;
    QPointer<QQmlComponent> &component = components[{engine, scene}];
    if (!component) {
        component = new QQmlComponent(engine, engine);
        component->setData(scene, QUrl());
    }
    return component;
}
}

QObject *KTQmlSnippet::create(QQmlEngine *engine, QQmlContext *context, const QByteArray &scene, const char *className,
                              const QString &purpose)
{
    QQmlComponent *component = compiled(engine, scene);
    QObject *made = component->create(context);
    if (!made) {
        qCWarning(lcScreens).noquote() << "could not make" << purpose << "-" << component->errorString();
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

QObject *KTQmlSnippet::createPlayerWithSound(QQmlEngine *engine, QQmlContext *context, const QString &purpose)
{
    static const QByteArray scene = QByteArrayLiteral("import QtMultimedia\nMediaPlayer { audioOutput: AudioOutput {} }\n");
    return create(engine, context, scene, "QMediaPlayer", purpose);
}
