import QtQuick
import QtQuick.Controls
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
        Button {
            objectName: "getStartedButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Get started"
            font.family: "Inter"
            font.weight: Font.Bold
            onClicked: root._onGetStartedPress()
        }
    }
}
