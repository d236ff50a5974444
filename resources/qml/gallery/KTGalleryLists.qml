import QtQuick
import Savorlane.Kit

// The kit's lists and side panel: a sectioned list through the table bridge (its rows come from
// the data source the gallery gives `table`), with a header, section headers, cells that swipe
// open onto a delete area, and a panel at the left edge with its handle.
Item {
    id: gallery
    property alias table: table
    implicitWidth: 320
    implicitHeight: 480

    Rectangle {
        anchors.fill: parent
        color: KTTheme.background
    }
    ListView {
        id: list
        objectName: "galleryList"
        anchors.fill: parent
        reuseItems: true
        model: table.model
        header: Rectangle {
            width: ListView.view.width
            height: 56
            color: KTTheme.bar
            Text {
                anchors.verticalCenter: parent.verticalCenter
                x: 16
                text: qsTr("Downloads")
                color: KTTheme.bodyText
                font.family: "Inter"
                font.pixelSize: 24
                font.bold: true
            }
        }
        section.property: "sectionKey"
        section.delegate: Rectangle {
            required property string section
            width: ListView.view.width
            height: Math.max(40, table.heightForHeaderInSection(Number(section)))
            color: KTTheme.accent
            Text {
                anchors.verticalCenter: parent.verticalCenter
                x: 16
                text: table.titleForHeaderInSection(Number(section)).toUpperCase()
                color: KTTheme.textOnFill
                font.family: "Inter"
                font.pixelSize: 14
                font.bold: true
            }
        }
        delegate: KTTableViewCell {
            id: cell
            property string title
            width: ListView.view.width
            height: 56
            Rectangle {
                anchors.right: parent.right
                width: cell.deleteWidth
                height: parent.height
                color: KTTheme.error
                Text {
                    anchors.centerIn: parent
                    text: qsTr("Delete")
                    color: KTTheme.textOnFill
                    font.family: "Inter"
                    font.pixelSize: 15
                    font.bold: true
                }
            }
            Rectangle {
                x: cell.swipeOffset
                width: parent.width
                height: parent.height
                color: cell.selected ? KTTheme.accent : KTTheme.background
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    x: 16
                    text: cell.title
                    color: cell.selected ? KTTheme.textOnFill : KTTheme.bodyText
                    font.family: "Inter"
                    font.pixelSize: 15
                }
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: KTTheme.pressedBackground
                }
            }
        }
    }
    KTTableView {
        id: table
        objectName: "galleryTable"
        view: list
    }
    // Slid out it leaves only its handle in reach; a tap or a drag on the handle slides it in.
    KTMenuViewController {
        id: panel
        objectName: "galleryPanel"
        x: -240
        width: 240
        height: gallery.height
        handle: panelHandle
        Rectangle {
            anchors.fill: parent
            color: KTTheme.bar
            Text {
                x: 16
                y: 24
                text: qsTr("Current Menu")
                color: KTTheme.bodyText
                font.family: "Inter"
                font.pixelSize: 15
            }
        }
        KTMenuHandle {
            id: panelHandle
            objectName: "galleryPanelHandle"
            x: parent.width
            y: parent.height / 2 - height / 2
            width: 44
            height: 80
            Rectangle {
                anchors.fill: parent
                radius: 6
                color: KTTheme.accent
                Text {
                    anchors.centerIn: parent
                    text: qsTr("Menu")
                    rotation: -90
                    color: KTTheme.textOnFill
                    font.family: "Inter"
                    font.pixelSize: 14
                    font.bold: true
                }
            }
        }
    }
}
