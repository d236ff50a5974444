import QtQuick
import Savorlane

KTOnboardingViewController {
    id: root

    Rectangle {
        anchors.fill: parent
        color: KTTheme.accent
    }

    Column {
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 24

        Text {
            width: parent.width
            text: "Savorlane"
            color: KTTheme.textOnFill
            font.family: "Inter"
            font.weight: Font.Black
            font.pixelSize: 40
            horizontalAlignment: Text.AlignHCenter
        }
        Text {
            width: parent.width
            text: "Cook along with chefs, step by step, at home."
            color: KTTheme.textOnFill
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
            color: tap.pressed ? KTTheme.pressedBackground : KTTheme.background

            Text {
                id: label
                anchors.centerIn: parent
                text: "Get started"
                color: KTTheme.accent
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
