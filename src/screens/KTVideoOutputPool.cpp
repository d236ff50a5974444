/*
 * Keeps spare hidden video items per window and hands them to pictures that need one. prepare()
 * makes sure of a parking record and starts its timer, and refillOne() then adds one item per run
 * until kSpares are parked. take() moves a spare from the lot into the picture, or makes an item
 * when none is left. The records live in parkings, keyed by window pointer, and go when the window
 * is destroyed.
 */
#include "KTVideoOutputPool.h"

#include "KTQmlSnippet.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace {
// Made from the QtMultimedia QML module and driven through properties, so the app links
// nothing of Qt Multimedia and loads it only when a video first shows.
const QByteArray kVideoItem = QByteArrayLiteral(
    "import QtQuick\nimport QtMultimedia\nVideoOutput { anchors.fill: parent; fillMode: VideoOutput.PreserveAspectCrop }\n");

// The visual parent decides the window and scene; the QObject parent decides who deletes the item.
// Both are set because make() creates items without an owner.
void place(QQuickItem *item, QQuickItem *parent)
{
    item->setParentItem(parent);
    item->setParent(parent);
}
}

KTVideoOutputPool &KTVideoOutputPool::shared()
{
    static KTVideoOutputPool pool;
    return pool;
}

QQuickItem *KTVideoOutputPool::make(QQmlEngine *engine)
{
    auto *item = qobject_cast<QQuickItem *>(
        KTQmlSnippet::create(engine, nullptr, kVideoItem, "QQuickItem", QStringLiteral("a video item")));
    if (!item)
        return nullptr;
    item->setVisible(false);
    return item;
}

KTVideoOutputPool::Parking &KTVideoOutputPool::parkingOf(QQuickWindow *window, QQmlEngine *engine)
{
    // The first call for a window inserts an empty record here; a null engine below keeps the one
    // already stored.
    Parking &parking = parkings[window];
    if (engine)
        parking.engine = engine;
    if (!parking.lot) {
        parking.lot = new QQuickItem(window->contentItem());
        parking.lot->setVisible(false);
        // The window's items go with it; so does its parking record.
        connect(window, &QObject::destroyed, this, [this, window] {
            const auto found = parkings.find(window);
            if (found == parkings.end())
                return;
            // The timer is a child of the pool, not of the window, so it has to be deleted along
            // with the record.
            delete found->refill;
            parkings.erase(found);
        });
    }
    return parking;
}

QQuickItem *KTVideoOutputPool::take(QQuickItem *picture, QQmlEngine *engine)
{
    QQuickWindow *window = picture ? picture->window() : nullptr;
    if (!window) {
        QQuickItem *item = engine && picture ? make(engine) : nullptr;
        if (item)
            place(item, picture);
        return item;
    }
    Parking &parking = parkingOf(window, engine);
    QQuickItem *item = nullptr;
    // A spare destroyed in the meantime reads as null through its QPointer, so the loop drops it
    // and tries the next.
    while (!item && !parking.spares.isEmpty())
        item = parking.spares.takeFirst();
    if (!item)
        item = make(engine);
    if (item)
        place(item, picture);
    return item;
}

void KTVideoOutputPool::prepare(QQuickWindow *window, QQmlEngine *engine)
{
    if (!window || !engine)
        return;
    parkingOf(window, engine);
    scheduleRefill(window);
}

int KTVideoOutputPool::spareCount(QQuickWindow *window) const
{
    const auto found = parkings.constFind(window);
    if (found == parkings.constEnd())
        return 0;
    int count = 0;
    for (const QPointer<QQuickItem> &spare : found->spares)
        count += spare ? 1 : 0;
    return count;
}

void KTVideoOutputPool::scheduleRefill(QQuickWindow *window)
{
    Parking &parking = parkings[window];
    if (!parking.refill) {
        parking.refill = new QTimer(this);
        parking.refill->setSingleShot(true);
        connect(parking.refill, &QTimer::timeout, this, [this, window] { refillOne(window); });
    }
    // A wait already running is left alone, which keeps the kRefillStepMs gap when prepare() is
    // called repeatedly.
    if (!parking.refill->isActive())
        parking.refill->start(0);
}

void KTVideoOutputPool::refillOne(QQuickWindow *window)
{
    const auto found = parkings.find(window);
    if (found == parkings.end() || !found->lot || !found->engine)
        return;
    Parking &parking = *found;
    // Dead spares go first, so that size() counts live items. With kSpares at 2, the first run
    // parks one and restarts the timer for 150 ms, and the second parks another and stops.
    parking.spares.removeAll(nullptr);
    if (parking.spares.size() >= kSpares)
        return;
    QQuickItem *item = make(parking.engine);
    if (!item)
        return;
    place(item, parking.lot);
    parking.spares.append(item);
    if (parking.spares.size() < kSpares)
        parking.refill->start(kRefillStepMs);
}
