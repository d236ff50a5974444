import QtQuick
import QtQuick.Controls
import Savorlane.Kit

// A spinner and a line of text over one view; it keeps presses from reaching the view.
Popup {
    id: overlay
    property string text
    property bool dimmed: false
    property bool animatedExit: true

    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    padding: 0
    closePolicy: Popup.NoAutoClose
    background: Rectangle {
        color: overlay.dimmed ? KTTheme.dimmed : "transparent"
    }
    exit: overlay.animatedExit ? overlay.fadeOut : null

    property Transition fadeOut: Transition {
        NumberAnimation { property: "opacity"; to: 0; duration: 250 }
    }

    contentItem: Item {
        Accessible.role: Accessible.ProgressBar
        Accessible.name: overlay.text

        Rectangle {
            anchors.centerIn: parent
            width: Math.max(120, label.implicitWidth + 2 * KTTheme.margin)
            height: 110
            radius: KTTheme.radius
            color: KTTheme.overlayPanel

            Column {
                anchors.centerIn: parent
                spacing: KTTheme.gap

                BusyIndicator {
                    anchors.horizontalCenter: parent.horizontalCenter
                    running: true
                    palette.dark: KTTheme.textOnFill
                }
                KTText {
                    id: label
                    objectName: "overlayText"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: overlay.text
                    onFill: true
                    wrapMode: Text.NoWrap
                }
            }
        }
    }
}
