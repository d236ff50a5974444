import QtQuick
import Savorlane

// The two lists of the main screen in their simplest form, each through the table bridge with
// the app's own card delegates: the featured cards side by side above, the grid below.
Item {
    ListView {
        id: featured
        objectName: "featuredList"
        // Room around the list for a grown card.
        x: 16
        y: 16
        width: parent.width - 2 * x
        height: 180
        orientation: ListView.Horizontal
        reuseItems: true
        cacheBuffer: 0
        model: featuredTable.model
        delegate: Qt.createComponent("KTFeaturedRecipeViewCell.qml")
    }
    KTTableView {
        id: featuredTable
        objectName: "featuredTable"
        view: featured
    }
    GridView {
        id: grid
        objectName: "grid"
        y: featured.y + featured.height + 16
        width: parent.width
        height: parent.height - y
        cellWidth: width / 2
        cellHeight: 130
        reuseItems: true
        cacheBuffer: 0
        model: gridTable.model
        delegate: Qt.createComponent("KTRecipeViewCell.qml")
    }
    KTTableView {
        id: gridTable
        objectName: "gridTable"
        view: grid
    }
}
