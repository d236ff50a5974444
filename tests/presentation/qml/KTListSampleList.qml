import QtQuick
import Savorlane

// A sectioned list with a header above the rows (so the content starts above zero), section
// headers and footers, and cells that can be swiped open onto a delete area.
Item {
    ListView {
        id: list
        objectName: "list"
        anchors.fill: parent
        reuseItems: true
        cacheBuffer: 0
        model: table.model
        header: Rectangle {
            width: ListView.view.width
            height: 40
            color: "#dde7f3"
        }
        section.property: "sectionKey"
        // A section's label holds the footer of the section before it, then its own header.
        section.delegate: Column {
            id: label
            required property string section
            readonly property int number: Number(section)
            width: ListView.view.width
            Text {
                objectName: "footer" + (label.number - 1)
                width: parent.width
                height: label.number > 0 ? table.heightForFooterInSection(label.number - 1) : 0
                text: label.number > 0 ? table.titleForFooterInSection(label.number - 1) : ""
                font.pixelSize: 12
            }
            Text {
                objectName: "header" + label.section
                width: parent.width
                height: table.heightForHeaderInSection(label.number)
                text: table.titleForHeaderInSection(label.number)
                font.pixelSize: 14
            }
        }
        footer: Text {
            readonly property int last: table.sectionCount - 1
            objectName: "footer" + last
            width: ListView.view.width
            height: last >= 0 ? table.heightForFooterInSection(last) : 0
            text: last >= 0 ? table.titleForFooterInSection(last) : ""
            font.pixelSize: 12
        }
        delegate: KTTableViewCell {
            id: cell
            property string title
            width: ListView.view.width
            height: 44
            Rectangle {
                anchors.right: parent.right
                width: cell.deleteWidth
                height: parent.height
                color: "#c62828"
            }
            Rectangle {
                x: cell.swipeOffset
                width: parent.width
                height: parent.height
                color: cell.selected ? "#3181da" : "#ffffff"
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    x: 16
                    text: cell.title
                    font.pixelSize: 15
                }
            }
        }
    }
    KTTableView {
        objectName: "table"
        id: table
        view: list
    }
}
