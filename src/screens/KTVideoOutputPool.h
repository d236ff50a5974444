#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QQmlEngine;
class QQuickItem;
class QQuickWindow;

// Video items made ahead of need. A video item's first placement in a window gives its sink a
// GL context of the video pipeline's own, about 90 ms on the GUI thread here; moving an item
// within its window costs nothing. So a screen at rest, with nothing moving or playing, asks the
// pool to park a few spare items in its window, made one at a time, and the next videos (the
// class player's steps after the detail screen) take ones already there; without a spare a
// video item is made on the spot.
class KTVideoOutputPool : public QObject
{
    Q_OBJECT

public:
    static constexpr int kSpares = 2;
    static constexpr int kRefillStepMs = 150;

    static KTVideoOutputPool &shared();

    // A hidden video item (filling `picture`, cropping to fill) placed in `picture`: a spare of
    // its window when there is one, else one made now; null when it could not be made.
    QQuickItem *take(QQuickItem *picture, QQmlEngine *engine);
    // Parks spares in `window` until it holds `kSpares`, one per event-loop turn `kRefillStepMs`
    // apart, the first at once; each costs the GUI thread the item's first placement.
    void prepare(QQuickWindow *window, QQmlEngine *engine);
    int spareCount(QQuickWindow *window) const;

private:
    struct Parking
    {
        QPointer<QQuickItem> lot;  // hidden item in the window holding the spares
        QList<QPointer<QQuickItem>> spares;
        QPointer<QQmlEngine> engine;
        QTimer *refill = nullptr;
    };

    KTVideoOutputPool() = default;
    Parking &parkingOf(QQuickWindow *window, QQmlEngine *engine);
    void scheduleRefill(QQuickWindow *window);
    void refillOne(QQuickWindow *window);
    static QQuickItem *make(QQmlEngine *engine);

    QHash<QQuickWindow *, Parking> parkings;
};
