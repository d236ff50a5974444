import QtQuick
import Savorlane

KTMainViewController {
    id: root

    Rectangle {
        anchors.fill: parent
        color: "white"
    }

    Column {
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 12

        Text {
            width: parent.width
            text: "This week's classes"
            color: "#3181da"
            font.family: "Inter"
            font.weight: Font.Bold
            font.pixelSize: 24
            horizontalAlignment: Text.AlignHCenter
        }
        Text {
            objectName: "refreshedLabel"
            width: parent.width
            text: root.refreshedText
            color: "#c2c2c2"
            font.family: "Inter"
            font.pixelSize: 14
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
        }
    }
}
