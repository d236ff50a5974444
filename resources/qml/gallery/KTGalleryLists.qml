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
            KTText {
                anchors.verticalCenter: parent.verticalCenter
                x: KTTheme.margin
                textStyle: KTText.Title
                text: qsTr("GALLERY_LISTS_TITLE")
            }
        }
        section.property: "sectionKey"
        section.delegate: Rectangle {
            required property string section
            width: ListView.view.width
            height: Math.max(40, table.heightForHeaderInSection(Number(section)))
            color: KTTheme.accent
            KTText {
                anchors.verticalCenter: parent.verticalCenter
                x: KTTheme.margin
                textStyle: KTText.Section
                onFill: true
                text: table.titleForHeaderInSection(Number(section)).toUpperCase()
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
                KTText {
                    anchors.centerIn: parent
                    onFill: true
                    font: KTTheme.buttonFont
                    text: qsTr("GALLERY_LISTS_DELETE")
                }
            }
            Rectangle {
                x: cell.swipeOffset
                width: parent.width
                height: parent.height
                color: cell.selected ? KTTheme.accent : KTTheme.background
                KTText {
                    anchors.verticalCenter: parent.verticalCenter
                    x: KTTheme.margin
                    onFill: cell.selected
                    text: cell.title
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
            KTText {
                x: KTTheme.margin
                y: KTTheme.wideGap
                text: qsTr("GALLERY_LISTS_PANEL")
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
                KTText {
                    anchors.centerIn: parent
                    rotation: -90
                    textStyle: KTText.Section
                    onFill: true
                    text: qsTr("GALLERY_LISTS_HANDLE")
                }
            }
        }
    }
}
