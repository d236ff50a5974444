import QtQuick
import Savorlane

KTSettingsViewController {
    id: root
    width: 280
    height: 56

    Rectangle {
        objectName: "settingsCell"
        anchors.fill: parent
        radius: 8
        color: KTTheme.background

        Text {
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            text: root.accountTitle
            color: KTTheme.bodyText
            font.family: "Inter"
            font.pixelSize: 16
        }
        Rectangle {
            objectName: "loginButton"
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            width: loginLabel.implicitWidth + 28
            height: 34
            radius: 17
            color: loginTap.pressed ? KTTheme.accentPressed : KTTheme.accent

            Text {
                id: loginLabel
                objectName: "loginButtonLabel"
                anchors.centerIn: parent
                text: root.loginButtonTitle
                color: KTTheme.textOnFill
                font.family: "Inter"
                font.weight: Font.Bold
                font.pixelSize: 14
            }
            TapHandler {
                id: loginTap
                onTapped: root._onLoginPress()
            }
        }
    }
}
