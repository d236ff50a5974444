import QtQuick
import Savorlane

// The pantry options of a recipe's kit: one row per product, its checkbox ticked in the accent
// while the product is in the cart.
KTCheckoutPantryViewController {
    id: root
    tableView: table

    Rectangle {
        anchors.fill: parent
        color: KTTheme.background
    }
    ListView {
        id: list
        objectName: "pantryList"
        anchors.fill: parent
        clip: true
        reuseItems: true
        boundsBehavior: Flickable.StopAtBounds
        model: table.model
        delegate: KTPantryCell {
            id: cell
            width: ListView.view.width
            height: root.rowHeight
            activeFocusOnTab: true
            Accessible.role: Accessible.CheckBox
            Accessible.name: cell.name
            Accessible.checkable: true
            Accessible.checked: cell.selected
            Accessible.onPressAction: root._onRowPress(cell.row)
            Keys.onReturnPressed: root._onRowPress(cell.row)
            Keys.onEnterPressed: root._onRowPress(cell.row)
            Keys.onSpacePressed: root._onRowPress(cell.row)

            KTIcon {
                id: checkbox
                objectName: "pantryCheckbox"
                x: KTTheme.gap
                anchors.verticalCenter: parent.verticalCenter
                name: cell.checkboxImage
                tint: KTTheme.accent
            }
            KTText {
                objectName: "pantryName"
                anchors.left: checkbox.right
                anchors.leftMargin: KTTheme.gap
                anchors.right: parent.right
                anchors.rightMargin: KTTheme.gap
                anchors.verticalCenter: parent.verticalCenter
                // Product names come from the server: never read as markup.
                textFormat: Text.PlainText
                wrapMode: Text.NoWrap
                elide: Text.ElideRight
                color: cell.selected ? KTTheme.accent : KTTheme.bodyText
                text: cell.name
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: KTTheme.outlineWidth
                color: KTTheme.divider
            }
            Rectangle {
                anchors.fill: parent
                visible: cell.activeFocus
                color: "transparent"
                border.width: 2 * KTTheme.outlineWidth
                border.color: KTTheme.accent
            }
        }
    }
    KTText {
        objectName: "noPantry"
        anchors.centerIn: list
        width: list.width - 2 * KTTheme.margin
        horizontalAlignment: Text.AlignHCenter
        textStyle: KTText.Secondary
        visible: list.count === 0 && root.height > KTTheme.rowHeight
        text: qsTr("PANTRY_EMPTY")
    }
    KTTableView {
        id: table
        objectName: "pantryTable"
        view: list
    }
}
