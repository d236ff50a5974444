/*
 * Holds the current orientation in one atomic value and posts a notification when it changes.
 * follow() feeds set() from a screen, first with its present orientation and then through its
 * signal.
 */
#include "KTDeviceOrientation.h"

#include "KTNotificationCenter.h"

#include <QAtomicInteger>
#include <QScreen>

namespace {
QAtomicInteger<int> held{Qt::PrimaryOrientation};
}

Qt::ScreenOrientation KTDeviceOrientation::current()
{
    return Qt::ScreenOrientation(held.loadAcquire());
}

void KTDeviceOrientation::set(Qt::ScreenOrientation orientation)
{
    // The exchange returns the earlier value, so when two threads set the same new orientation
    // only one of them posts.
    if (held.fetchAndStoreAcquire(orientation) == orientation)
        return;
    KTNotificationCenter::defaultCenter().post(didChangeNotification, nullptr,
                                               {{orientationUserInfoKey, int(orientation)}});
}

void KTDeviceOrientation::follow(QScreen *screen)
{
    if (!screen)
        return;
    set(screen->orientation());
    QObject::connect(screen, &QScreen::orientationChanged, screen, &KTDeviceOrientation::set);
}
