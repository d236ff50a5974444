import QtQuick
import Savorlane

KTMainViewController {
    id: root

    Rectangle {
        anchors.fill: parent
        color: KTTheme.background
    }

    Column {
        anchors.centerIn: parent
        width: parent.width - 2 * KTTheme.margin
        spacing: KTTheme.wideGap

        KTText {
            width: parent.width
            textStyle: KTText.Title
            text: qsTr("MAIN_TITLE")
            horizontalAlignment: Text.AlignHCenter
        }
        KTText {
            objectName: "refreshedLabel"
            width: parent.width
            textStyle: KTText.Caption
            text: root.refreshedText
            horizontalAlignment: Text.AlignHCenter
        }
        Column {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width, 320)
            spacing: KTTheme.gap

            KTActionButton {
                objectName: "howItWorksButton"
                width: parent.width
                kind: KTActionButton.Secondary
                text: qsTr("MAIN_HOW_IT_WORKS")
                onClicked: root._onHowItWorksPress()
            }
            KTActionButton {
                objectName: "termsButton"
                width: parent.width
                kind: KTActionButton.Secondary
                text: qsTr("MAIN_TERMS")
                onClicked: root._onTermsPress()
            }
            KTActionButton {
                id: settingsButton
                objectName: "settingsButton"
                width: parent.width
                kind: KTActionButton.Secondary
                text: qsTr("MAIN_SETTINGS")
                onClicked: root._onSettingsPress(settingsButton)
            }
        }
    }
}
