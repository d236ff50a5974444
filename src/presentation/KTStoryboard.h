#pragma once

#include <QString>

class QQmlEngine;
class KTBaseViewController;

// Builds a screen from the scene named after its controller class.
namespace KTStoryboard {
QString sceneUrl(const QString &identifier);
// A helper scene of the kit itself (the window, alerts, overlays, popovers).
QString kitSceneUrl(const QString &identifier);
// Whether the screens have a scene of that name.
bool hasScene(const QString &identifier);
// Builds the screens' scene of that name, or the kit's when the screens have none. Null, with
// the scene's errors logged, when the scene does not load or its root is no screen.
KTBaseViewController *instantiate(QQmlEngine &engine, const QString &identifier);
}
