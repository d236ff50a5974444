import QtQuick
import Savorlane

KTSettingsViewController {
    id: root
    width: 280
    height: 56

    Rectangle {
        objectName: "settingsCell"
        anchors.fill: parent
        radius: KTTheme.radius
        color: KTTheme.background

        KTText {
            anchors.left: parent.left
            anchors.leftMargin: KTTheme.margin
            anchors.right: loginButton.left
            anchors.rightMargin: KTTheme.gap
            anchors.verticalCenter: parent.verticalCenter
            text: root.accountTitle
            elide: Text.ElideRight
            wrapMode: Text.NoWrap
        }
        KTActionButton {
            id: loginButton
            objectName: "loginButton"
            anchors.right: parent.right
            anchors.rightMargin: KTTheme.gap
            anchors.verticalCenter: parent.verticalCenter
            text: root.loginButtonTitle
            onClicked: root._onLoginPress()
        }
    }
}
