import QtQuick
import Savorlane.Kit

// The screen the gallery's push segue brings in.
KTBaseViewController {
    Rectangle {
        anchors.fill: parent
        color: KTTheme.background

        Text {
            anchors.centerIn: parent
            text: qsTr("GALLERY_SEGUES_DETAIL")
            color: KTTheme.bodyText
            font.family: "Inter"
            font.pixelSize: 16
        }
    }
}
