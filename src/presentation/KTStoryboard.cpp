#include "KTStoryboard.h"

#include "KTBaseViewController.h"
#include "platform/KTLogging.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QtQml/QQmlExtensionPlugin>

// The QML module is linked statically into every binary that builds scenes.
Q_IMPORT_QML_PLUGIN(SavorlanePlugin)

QString KTStoryboard::sceneUrl(const QString &identifier)
{
    return QStringLiteral("qrc:/qt/qml/Savorlane/") + identifier + QStringLiteral(".qml");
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
