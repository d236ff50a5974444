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
        height: KTTheme.touchSize
        color: KTTheme.bar

        KTActionButton {
            id: closeButton
            objectName: "closeButton"
            anchors.left: parent.left
            anchors.leftMargin: KTTheme.gap
            anchors.verticalCenter: parent.verticalCenter
            kind: KTActionButton.Link
            text: root.closeTitle
            onClicked: root._onClosePress()
        }
        KTText {
            objectName: "titleLabel"
            anchors.left: closeButton.right
            anchors.right: openButton.left
            anchors.verticalCenter: parent.verticalCenter
            text: root.title
            font: KTTheme.buttonFont
            wrapMode: Text.NoWrap
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter
        }
        KTActionButton {
            id: openButton
            objectName: "openInBrowserButton"
            anchors.right: parent.right
            anchors.rightMargin: KTTheme.gap
            anchors.verticalCenter: parent.verticalCenter
            kind: KTActionButton.Link
            text: root.openInBrowserTitle
            onClicked: root._onOpenInBrowserPress()
        }
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: KTTheme.outlineWidth
            color: KTTheme.divider
        }
    }

    KTText {
        id: errorLabel
        objectName: "errorLabel"
        anchors.top: navigationBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        padding: KTTheme.margin
        visible: root.errorText.length > 0
        textStyle: KTText.Error
        text: root.errorText
    }

    Flickable {
        anchors.top: errorLabel.visible ? errorLabel.bottom : navigationBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: pageLabel.implicitHeight
        clip: true

        KTText {
            id: pageLabel
            objectName: "pageText"
            width: parent.width
            padding: KTTheme.margin
            text: root.pageText
            textFormat: Text.RichText
        }
    }
}
