#pragma once

#include <QRectF>

// A view that can take a rectangle from window coordinates into its own. The screens' view
// facade implements it, so the core can measure the keyboard without depending on Qt Quick.
class KTCoordinateSpace
{
public:
    virtual ~KTCoordinateSpace() = default;

    virtual QRectF convertRectFromWindow(const QRectF &rect) const = 0;
};
