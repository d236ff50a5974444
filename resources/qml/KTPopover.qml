import QtQuick
import QtQuick.Controls
import Savorlane.Kit

// The frame of a popover: below the view that opened it, closed by a press outside.
Popup {
    id: popover
    property bool animatedExit: true

    y: parent ? parent.height : 0
    padding: 0
    // Kept inside the window, however close to its edge the opening view is.
    margins: KTTheme.gap
    modal: true
    dim: false
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: Rectangle {
        radius: KTTheme.radius
        color: KTTheme.background
        border.color: KTTheme.divider
    }
    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: KTTheme.duration }
    }
    exit: popover.animatedExit ? popover.fadeOut : null

    property Transition fadeOut: Transition {
        NumberAnimation { property: "opacity"; to: 0; duration: KTTheme.duration }
    }
}
