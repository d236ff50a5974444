#pragma once

#include <QFlags>

// The four orientations a screen can be shown in, and sets of them.
enum class KTInterfaceOrientation {
    Unknown = 0,
    Portrait = 1 << 0,
    PortraitUpsideDown = 1 << 1,
    LandscapeLeft = 1 << 2,
    LandscapeRight = 1 << 3,
};
Q_DECLARE_FLAGS(KTInterfaceOrientationMask, KTInterfaceOrientation)
Q_DECLARE_OPERATORS_FOR_FLAGS(KTInterfaceOrientationMask)

inline bool isLandscape(KTInterfaceOrientation orientation)
{
    return orientation == KTInterfaceOrientation::LandscapeLeft || orientation == KTInterfaceOrientation::LandscapeRight;
}
