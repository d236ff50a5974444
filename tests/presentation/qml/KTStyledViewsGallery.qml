import QtQuick
import QtQuick.Controls
import Savorlane
import SavorlaneTest

KTBaseViewController {
    id: root

    Rectangle {
        anchors.fill: parent
        color: "white"
    }

    Column {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        KTSampleView {
            objectName: "sampleView"
            width: parent.width
            height: 120
        }
        KTLabel {
            objectName: "insetLabel"
            width: parent.width
            height: 32
            leftInset: 24
            text: "Label with a 24-point left inset"
            color: "#3181da"
            font.family: "Inter"
            font.pixelSize: 14
        }
        KTHorizUIView {
            objectName: "row"
            width: parent.width
            height: 32
            spacing: 15

            Rectangle { width: 100; height: 32; color: "#3181da" }
            Rectangle { width: 60; height: 32; color: "#c2c2c2" }
        }
        TextField {
            objectName: "phoneField"
            width: parent.width
            height: 44
            placeholderText: "Phone"
            KTTextField.format: KTTextField.Phone
        }
        TextField {
            objectName: "expiryField"
            width: parent.width
            height: 44
            placeholderText: "MM/YY"
            KTTextField.format: KTTextField.CcExpiration
        }
        ListView {
            objectName: "list"
            width: parent.width
            height: 90
            model: 3
            delegate: Rectangle {
                objectName: "cell" + index
                width: ListView.view.width
                height: 30
                color: index % 2 ? "#f4f6f8" : "white"
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    x: 12
                    text: "Row " + (index + 1)
                    font.family: "Inter"
                }
            }
        }
    }
}
