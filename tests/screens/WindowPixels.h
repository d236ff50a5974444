#pragma once

#include <QImage>
#include <QQuickItem>

#include <cstdlib>

// What a window's picture shows in an item's place, for the tests that check video on screen.
namespace WindowPixels {
inline QRect areaOf(const QImage &shot, const QQuickItem &item)
{
    return item.mapRectToScene(QRectF(0, 0, item.width(), item.height())).toAlignedRect() & shot.rect();
}

// Pixels of the item's area that are clearly not black.
inline int litPixels(const QImage &shot, const QQuickItem &item)
{
    const QRect area = areaOf(shot, item);
    int lit = 0;
    for (int y = area.top(); y <= area.bottom(); y += 2) {
        for (int x = area.left(); x <= area.right(); x += 2)
            lit += qGray(shot.pixel(x, y)) > 48;
    }
    return lit;
}

// The mean grey difference between the item's area of the shot and `frame` drawn over it,
// within `part` of the area (fractions of its width and height), such as the part no control
// or caption covers.
inline double differenceFrom(const QImage &shot, const QQuickItem &item, const QImage &frame,
                             const QRectF &part = QRectF(0, 0, 1, 1))
{
    const QRect area = areaOf(shot, item);
    const QImage drawn = frame.scaled(area.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QRect compared = QRectF(part.x() * area.width(), part.y() * area.height(), part.width() * area.width(),
                                  part.height() * area.height()).toRect();
    double total = 0;
    int count = 0;
    for (int y = compared.top(); y <= compared.bottom(); y += 2) {
        for (int x = compared.left(); x <= compared.right(); x += 2) {
            total += std::abs(qGray(shot.pixel(area.left() + x, area.top() + y)) - qGray(drawn.pixel(x, y)));
            ++count;
        }
    }
    return count ? total / count : 255;
}
}
