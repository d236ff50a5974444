import QtQuick
import Savorlane

KTWebViewController {
    id: root

    Rectangle {
        anchors.fill: parent
        color: KTTheme.background
    }

    Rectangle {
        id: navigationBar
        objectName: "navigationBar"
        anchors.left: parent.left
        anchors.right: parent.right
        height: 44
        color: KTTheme.bar

        Text {
            objectName: "closeButton"
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            text: root.closeTitle
            color: KTTheme.accent
            font.family: "Inter"
            font.pixelSize: 16
            TapHandler { onTapped: root._onClosePress() }
        }
        Text {
            objectName: "titleLabel"
            anchors.centerIn: parent
            width: parent.width - 180
            text: root.title
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter
            font.family: "Inter"
            font.weight: Font.Bold
            font.pixelSize: 16
        }
        Text {
            objectName: "openInBrowserButton"
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            text: root.openInBrowserTitle
            color: KTTheme.accent
            font.family: "Inter"
            font.pixelSize: 14
            TapHandler { onTapped: root._onOpenInBrowserPress() }
        }
    }

    Text {
        id: errorLabel
        objectName: "errorLabel"
        anchors.top: navigationBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        padding: 12
        visible: root.errorText.length > 0
        text: root.errorText
        color: KTTheme.error
        wrapMode: Text.WordWrap
        font.family: "Inter"
        font.pixelSize: 14
    }

    Flickable {
        anchors.top: errorLabel.visible ? errorLabel.bottom : navigationBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: pageLabel.implicitHeight
        clip: true

        Text {
            id: pageLabel
            objectName: "pageText"
            width: parent.width
            padding: 16
            text: root.pageText
            textFormat: Text.RichText
            wrapMode: Text.WordWrap
            font.family: "Inter"
            font.pixelSize: 15
        }
    }
}
