import QtQuick
import Savorlane

// A sectioned list with a header above the rows (so the content starts above zero) and cells
// that can be swiped open onto a delete area.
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
        section.delegate: Text {
            required property string section
            objectName: "header" + section
            width: ListView.view.width
            height: table.heightForHeaderInSection(Number(section))
            text: table.titleForHeaderInSection(Number(section))
            font.pixelSize: 14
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
