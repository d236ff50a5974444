import QtQuick
import QtQuick.Controls
import Savorlane

KTModalViewController {
    Rectangle {
        anchors.fill: parent
        color: "#3181da"
    }
    Text {
        y: 48
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: "Panel"
        color: "white"
        font.family: "Inter"
        font.weight: Font.Bold
        font.pixelSize: 28
    }
    TextField {
        objectName: "email"
        x: 24; y: 120
        width: parent.width - 48
        height: 44
        placeholderText: "E-mail"
    }
}
