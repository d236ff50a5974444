import QtQuick
import Savorlane.Kit

// One of the app's images by the screens' name for it ("radio_selected.png"), drawn at the
// item's size in its own tint or in `tint`. Decorative unless given an accessible name.
Image {
    id: icon
    property string name
    property var tint

    width: KTTheme.iconSize
    height: KTTheme.iconSize
    sourceSize: Qt.size(width, height)
    source: name.length === 0 ? "" : tint === undefined ? KTTheme.image(name) : KTTheme.image(name, tint)
    fillMode: Image.PreserveAspectFit
    // Drawn for each icon: a drawing is cheap, and Qt's process-wide pixmap cache would keep
    // every image past the engine that drew it.
    cache: false

    Accessible.role: Accessible.Graphic
    Accessible.ignored: Accessible.name.length === 0
}
