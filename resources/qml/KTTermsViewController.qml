import QtQuick
import Savorlane

KTTermsViewController {
    id: root

    Rectangle {
        anchors.fill: parent
        color: KTTheme.background
    }

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * KTTheme.margin, 480)
        spacing: KTTheme.wideGap

        KTText {
            width: parent.width
            textStyle: KTText.Title
            text: root.titleText
            horizontalAlignment: Text.AlignHCenter
        }
        KTText {
            width: parent.width
            text: root.messageText
            horizontalAlignment: Text.AlignHCenter
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: KTTheme.wideGap

            KTActionButton {
                objectName: "cancelButton"
                width: Math.max(110, implicitWidth)
                kind: KTActionButton.Secondary
                text: root.cancelTitle
                onClicked: root.onCancelPress()
            }
            KTActionButton {
                objectName: "acceptButton"
                width: Math.max(110, implicitWidth)
                text: root.acceptTitle
                onClicked: root.onAcceptPress()
            }
        }
    }
}
