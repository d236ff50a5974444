import QtQuick
import Savorlane

KTTermsViewController {
    id: root

    component PillButton: Rectangle {
        id: button
        property string label
        property bool filled: false
        signal pressed()

        width: Math.max(110, buttonLabel.implicitWidth + 32)
        height: 44
        radius: 22
        color: filled ? KTTheme.accent : KTTheme.background
        border.color: KTTheme.accent

        Text {
            id: buttonLabel
            anchors.centerIn: parent
            text: button.label
            color: button.filled ? KTTheme.textOnFill : KTTheme.accent
            font.family: "Inter"
            font.weight: Font.Bold
            font.pixelSize: 16
        }
        TapHandler {
            onTapped: button.pressed()
        }
    }

    Rectangle {
        anchors.fill: parent
        color: KTTheme.background
    }

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 480)
        spacing: 20

        Text {
            width: parent.width
            text: root.titleText
            color: KTTheme.accent
            font.family: "Inter"
            font.weight: Font.Bold
            font.pixelSize: 24
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
        }
        Text {
            width: parent.width
            text: root.messageText
            color: KTTheme.bodyText
            font.family: "Inter"
            font.pixelSize: 16
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 16

            PillButton {
                objectName: "cancelButton"
                label: root.cancelTitle
                onPressed: root.onCancelPress()
            }
            PillButton {
                objectName: "acceptButton"
                label: root.acceptTitle
                filled: true
                onPressed: root.onAcceptPress()
            }
        }
    }
}
