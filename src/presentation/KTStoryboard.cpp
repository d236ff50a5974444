#include "KTStoryboard.h"

#include "KTBaseViewController.h"
#include "platform/KTLogging.h"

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

KTBaseViewController *KTStoryboard::instantiate(QQmlEngine &engine, const QString &identifier)
{
    QQmlComponent component(&engine, QUrl(sceneUrl(identifier)));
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
