import QtQuick
import Savorlane

// The storage screen: a bar with the way back and the title, the totals, the classes with
// their sizes and a delete each, the queue's partial files, and a delete-all at the bottom.
KTStorageViewController {
    id: root
    tableView: table

    Rectangle {
        anchors.fill: parent
        color: KTTheme.background
    }
    Rectangle {
        id: bar
        width: parent.width
        height: KTTheme.rowHeight
        color: KTTheme.bar

        KTActionButton {
            objectName: "backButton"
            anchors.left: parent.left
            anchors.leftMargin: KTTheme.gap
            anchors.verticalCenter: parent.verticalCenter
            kind: KTActionButton.Link
            text: qsTr("STORAGE_BACK")
            onClicked: root._onBackPress()
        }
        KTText {
            anchors.centerIn: parent
            textStyle: KTText.Title
            text: qsTr("STORAGE_TITLE")
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
    }
    Column {
        id: totals
        anchors.top: bar.bottom
        anchors.topMargin: KTTheme.gap
        x: KTTheme.margin
        width: parent.width - 2 * KTTheme.margin
        spacing: KTTheme.gap / 2

        KTText {
            objectName: "totalLabel"
            width: parent.width
            textStyle: KTText.Section
            text: root.totalText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        KTText {
            objectName: "freeLabel"
            width: parent.width
            textStyle: KTText.Secondary
            text: root.freeText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        KTText {
            objectName: "measuringLabel"
            width: parent.width
            visible: root.measuring
            textStyle: KTText.Caption
            text: qsTr("STORAGE_MEASURING")
            Accessible.role: Accessible.ProgressBar
            Accessible.name: text
        }
    }
    Rectangle {
        id: partialRow
        objectName: "partialRow"
        anchors.top: totals.bottom
        anchors.topMargin: KTTheme.gap
        width: parent.width
        height: KTTheme.rowHeight
        color: "transparent"
        Accessible.role: Accessible.ListItem
        Accessible.name: root.partialText

        KTText {
            anchors.left: parent.left
            anchors.leftMargin: KTTheme.margin
            anchors.right: partialButton.left
            anchors.rightMargin: KTTheme.gap
            anchors.verticalCenter: parent.verticalCenter
            elide: Text.ElideRight
            wrapMode: Text.NoWrap
            text: root.partialText
        }
        KTActionButton {
            id: partialButton
            objectName: "removePartialButton"
            anchors.right: parent.right
            anchors.rightMargin: KTTheme.margin
            anchors.verticalCenter: parent.verticalCenter
            kind: KTActionButton.Link
            enabled: root.hasPartialFiles
            text: qsTr("STORAGE_REMOVE_PARTIAL")
            onClicked: root._onRemovePartialPress()
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: KTTheme.outlineWidth
            color: KTTheme.divider
        }
    }
    ListView {
        id: list
        objectName: "storageList"
        anchors.top: partialRow.bottom
        anchors.bottom: deleteAllButton.top
        anchors.bottomMargin: KTTheme.gap
        width: parent.width
        clip: true
        reuseItems: true
        model: table.model
        Accessible.role: Accessible.List
        Accessible.name: qsTr("STORAGE_LIST")
        delegate: KTStorageCell {
            id: cell
            width: ListView.view.width
            height: KTTheme.rowHeight
            Accessible.role: Accessible.ListItem
            Accessible.name: cell.title + ", " + cell.sizeText

            KTText {
                anchors.left: parent.left
                anchors.leftMargin: KTTheme.margin
                anchors.right: sizeLabel.left
                anchors.rightMargin: KTTheme.gap
                anchors.verticalCenter: parent.verticalCenter
                elide: Text.ElideRight
                wrapMode: Text.NoWrap
                text: cell.title
            }
            KTText {
                id: sizeLabel
                anchors.right: deleteButton.left
                anchors.rightMargin: KTTheme.gap
                anchors.verticalCenter: parent.verticalCenter
                textStyle: KTText.Secondary
                text: cell.sizeText
            }
            KTActionButton {
                id: deleteButton
                objectName: "deleteButton"
                anchors.right: parent.right
                anchors.rightMargin: KTTheme.margin
                anchors.verticalCenter: parent.verticalCenter
                kind: KTActionButton.Link
                text: qsTr("STORAGE_DELETE")
                Accessible.name: qsTr("STORAGE_DELETE") + " " + cell.title
                onClicked: root._onDeletePress(cell.row)
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: KTTheme.outlineWidth
                color: KTTheme.divider
            }
        }
    }
    KTTableView {
        id: table
        objectName: "storageTable"
        view: list
    }
    KTText {
        objectName: "emptyLabel"
        anchors.centerIn: list
        visible: root.empty && !root.measuring
        textStyle: KTText.Secondary
        text: qsTr("STORAGE_EMPTY")
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    KTActionButton {
        id: deleteAllButton
        objectName: "deleteAllButton"
        anchors.bottom: parent.bottom
        anchors.bottomMargin: KTTheme.wideGap
        anchors.horizontalCenter: parent.horizontalCenter
        kind: KTActionButton.Secondary
        enabled: !root.empty
        text: qsTr("STORAGE_DELETE_ALL")
        onClicked: root._onDeleteAllPress()
    }
}
