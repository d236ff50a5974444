import QtQuick
import Savorlane.Kit

// The child screen the gallery's first screen embeds.
KTBaseViewController {
    Rectangle {
        anchors.fill: parent
        radius: 8
        color: KTTheme.pressedBackground
        border.color: KTTheme.muted

        Text {
            anchors.centerIn: parent
            text: qsTr("GALLERY_SEGUES_CHILD")
            color: KTTheme.bodyText
            font.family: "Inter"
            font.pixelSize: 14
        }
    }
}
