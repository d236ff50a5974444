import QtQuick
import Savorlane

// The delivery step: four slots with their radio images, the chosen window's notes, and the
// order's submission.
KTCheckoutDeliveryViewController {
    id: root
    tableView: table

    Rectangle {
        anchors.fill: parent
        color: KTTheme.background
    }

    ListView {
        id: list
        objectName: "deliveryList"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: contentHeight
        interactive: false
        reuseItems: true
        model: table.model
        delegate: KTDeliveryCell {
            id: cell
            objectName: "deliveryCell" + cell.row
            width: ListView.view.width
            height: cell.rowHidden ? 0 : KTTheme.rowHeight
            visible: !cell.rowHidden
            activeFocusOnTab: true
            Accessible.role: Accessible.RadioButton
            Accessible.name: cell.title
            Accessible.checked: cell.selected
            KTIcon {
                id: radio
                x: KTTheme.margin
                anchors.verticalCenter: parent.verticalCenter
                name: cell.radioImage
                tint: KTTheme.accent
            }
            KTText {
                objectName: "deliveryTitle"
                anchors.left: radio.right
                anchors.leftMargin: KTTheme.gap
                anchors.right: parent.right
                anchors.rightMargin: KTTheme.margin
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                wrapMode: Text.NoWrap
                elide: Text.ElideRight
                color: cell.selected ? KTTheme.accent : KTTheme.bodyText
                text: cell.title
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: KTTheme.outlineWidth
                color: KTTheme.divider
            }
        }
    }
    KTText {
        objectName: "noWindows"
        anchors.top: parent.top
        anchors.margins: KTTheme.margin
        anchors.left: parent.left
        anchors.right: parent.right
        textStyle: KTText.Secondary
        visible: !root.hasWindows
        text: root.texts.noWindows
    }
    KTText {
        objectName: "deliveryNotes"
        anchors.top: root.hasWindows ? list.bottom : undefined
        anchors.margins: KTTheme.margin
        anchors.left: parent.left
        anchors.right: parent.right
        textStyle: KTText.Secondary
        textFormat: Text.PlainText
        text: root.deliveryNotes
    }
    KTActionButton {
        objectName: "doneButton"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: KTTheme.margin
        text: root.texts.done
        onClicked: root._onDonePress()
    }
    KTTableView {
        id: table
        objectName: "deliveryTable"
        view: list
    }
}
