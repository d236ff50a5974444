import QtQuick
import Savorlane

KTOnboardingViewController {
    id: root

    Rectangle {
        anchors.fill: parent
        color: "#3181da"
    }

    Column {
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 24

        Text {
            width: parent.width
            text: "Savorlane"
            color: "white"
            font.family: "Inter"
            font.weight: Font.Black
            font.pixelSize: 40
            horizontalAlignment: Text.AlignHCenter
        }
        Text {
            width: parent.width
            text: "Cook along with chefs, step by step, at home."
            color: "white"
            font.family: "Inter"
            font.weight: Font.Light
            font.pixelSize: 18
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
        }
        Rectangle {
            objectName: "getStartedButton"
            anchors.horizontalCenter: parent.horizontalCenter
            width: label.implicitWidth + 48
            height: 44
            radius: 22
            color: tap.pressed ? "#e6e6e6" : "white"

            Text {
                id: label
                anchors.centerIn: parent
                text: "Get started"
                color: "#3181da"
                font.family: "Inter"
                font.weight: Font.Bold
                font.pixelSize: 16
            }
            TapHandler {
                id: tap
                onTapped: root._onGetStartedPress()
            }
        }
    }
}
