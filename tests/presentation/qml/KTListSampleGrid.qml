import QtQuick
import Savorlane

// A collection of cards, three to a line.
Item {
    GridView {
        id: grid
        objectName: "list"
        anchors.fill: parent
        reuseItems: true
        cacheBuffer: 0
        cellWidth: width / 3
        cellHeight: 100
        model: table.model
        delegate: KTTableViewCell {
            id: cell
            property string title
            width: GridView.view.cellWidth
            height: GridView.view.cellHeight
            Text {
                anchors.centerIn: parent
                text: cell.title
                font.pixelSize: 15
            }
        }
    }
    KTTableView {
        objectName: "table"
        id: table
        view: grid
    }
}
