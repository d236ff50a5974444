#include "KTStoryboard.h"

#include "KTBaseViewController.h"
#include "platform/KTLogging.h"

#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtQml/QQmlExtensionPlugin>

// The kit's QML module is linked statically into every binary that builds scenes; the screens'
// module is imported by the executable that links it.
Q_IMPORT_QML_PLUGIN(SavorlaneKitPlugin)

QString KTStoryboard::sceneUrl(const QString &identifier)
{
    return QStringLiteral("qrc:/qt/qml/Savorlane/") + identifier + QStringLiteral(".qml");
}

QString KTStoryboard::kitSceneUrl(const QString &identifier)
{
    return QStringLiteral("qrc:/qt/qml/Savorlane/Kit/") + identifier + QStringLiteral(".qml");
}

bool KTStoryboard::hasScene(const QString &identifier)
{
    return QFile::exists(QLatin1Char(':') + QUrl(sceneUrl(identifier)).path());
}

namespace {
// The screens' scene of that name, or else the kit's own (the kit's gallery builds its sample
// screens by name too).
QUrl sceneOrKitScene(const QString &identifier)
{
    const QUrl screens(KTStoryboard::sceneUrl(identifier));
    const QUrl kit(KTStoryboard::kitSceneUrl(identifier));
    if (KTStoryboard::hasScene(identifier) || !QFile::exists(QLatin1Char(':') + kit.path()))
        return screens;
    return kit;
}
}

KTBaseViewController *KTStoryboard::instantiate(QQmlEngine &engine, const QString &identifier)
{
    QQmlComponent component(&engine, sceneOrKitScene(identifier));
    QObject *root = component.create();
    if (!root) {
        qCCritical(lcScreens).noquote() << "scene" << identifier << "failed to load:" << component.errorString();
        return nullptr;
    }
    auto *screen = qobject_cast<KTBaseViewController *>(root);
    if (!screen) {
        qCCritical(lcScreens).noquote() << "scene" << identifier << "has no screen controller at its root";
        delete root;
        return nullptr;
    }
    screen->setObjectName(identifier);
    QQmlEngine::setObjectOwnership(screen, QQmlEngine::CppOwnership);
    return screen;
}
