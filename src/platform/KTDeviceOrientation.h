#pragma once

#include <QString>
#include <Qt>

class QScreen;

// The way the device is held. The shell makes it follow the screen's orientation; tests set it
// directly. Each change posts "UIDeviceOrientationDidChangeNotification" with the new value
// (a Qt::ScreenOrientation) under "orientation".
namespace KTDeviceOrientation {
inline const QString didChangeNotification = QStringLiteral("UIDeviceOrientationDidChangeNotification");
inline const QString orientationUserInfoKey = QStringLiteral("orientation");

Qt::ScreenOrientation current();
void set(Qt::ScreenOrientation orientation);
// Takes the screen's orientation now and on every change, until the screen goes away.
void follow(QScreen *screen);
}
