import QtQuick
import Savorlane

KTBaseViewController {
    Rectangle {
        anchors.fill: parent
        color: "#eef3fa"
    }
    Text {
        anchors.centerIn: parent
        text: "Container"
        font.family: "Inter"
        font.pixelSize: 24
    }
    TapHandler {
        objectName: "tap"
    }
    DragHandler {
        objectName: "drag"
        enabled: false
    }
    MouseArea {
        objectName: "area"
        anchors.fill: parent
    }
}
