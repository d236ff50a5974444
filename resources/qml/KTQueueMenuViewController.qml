import QtQuick
import Savorlane

// The download queue panel: a handle strip standing on its side at the left, then the list of
// class downloads under their section headers. A row swipes open onto a delete area.
KTQueueMenuViewController {
    id: root
    tableView: table
    handle: queueHandle

    readonly property int handleWidth: 34
    readonly property int rowHeight: 112

    Rectangle {
        anchors.fill: parent
        color: KTTheme.background
    }
    // Laid out lengthwise and turned a quarter anticlockwise by the panel, so it fills the strip.
    KTMenuHandle {
        id: queueHandle
        objectName: "queueHandle"
        width: Math.max(120, handleTitle.implicitWidth + 2 * KTTheme.gap)
        height: root.handleWidth
        x: root.handleWidth / 2 - width / 2
        y: root.height / 2 - height / 2
        Accessible.role: Accessible.Button
        Accessible.name: handleTitle.text
        Accessible.onPressAction: queueHandle.activate()
        Rectangle {
            anchors.fill: parent
            radius: KTTheme.radius
            color: KTTheme.accent
        }
        KTText {
            id: handleTitle
            anchors.centerIn: parent
            textStyle: KTText.Section
            onFill: true
            text: qsTr("QUEUE_HANDLE")
        }
    }
    ListView {
        id: list
        objectName: "queueList"
        x: root.handleWidth
        width: parent.width - root.handleWidth
        height: parent.height
        clip: true
        reuseItems: true
        model: table.model
        section.property: "sectionKey"
        section.delegate: Item {
            required property string section
            width: ListView.view.width
            height: table.heightForHeaderInSection(Number(section))
            Rectangle {
                y: 25
                width: parent.width
                height: 40
                color: KTTheme.accent
                KTText {
                    objectName: "sectionHeader" + section
                    anchors.fill: parent
                    leftPadding: root.headerInset
                    rightPadding: root.headerInset
                    verticalAlignment: Text.AlignVCenter
                    textStyle: KTText.Section
                    onFill: true
                    elide: Text.ElideRight
                    text: table.titleForHeaderInSection(Number(section))
                }
            }
        }
        delegate: KTQueueMenuCell {
            id: cell
            width: ListView.view.width
            height: root.rowHeight
            thumbnail: thumb
            progressTimer: dial
            deleteWidth: 88
            activeFocusOnTab: true
            Accessible.role: Accessible.ListItem
            Accessible.name: cell.title
            Keys.onDeletePressed: root._onDeletePress(cell.section, cell.row)
            Rectangle {
                anchors.right: parent.right
                width: cell.deleteWidth
                height: parent.height
                color: KTTheme.error
                KTText {
                    anchors.centerIn: parent
                    onFill: true
                    font: KTTheme.buttonFont
                    text: qsTr("QUEUE_DELETE")
                }
            }
            Rectangle {
                x: cell.swipeOffset
                width: parent.width
                height: parent.height
                color: KTTheme.background
                // Where the recipe has no still yet, its place stays as a quiet tile.
                Rectangle {
                    anchors.fill: thumb
                    radius: KTTheme.radius
                    color: KTTheme.bar
                }
                KTImageView {
                    id: thumb
                    x: KTTheme.gap
                    anchors.verticalCenter: parent.verticalCenter
                    width: 64
                    height: 64
                    Accessible.role: Accessible.Graphic
                    Accessible.ignored: true
                }
                KTText {
                    objectName: "queueTitle"
                    anchors.left: thumb.right
                    anchors.leftMargin: KTTheme.gap
                    anchors.right: dial.left
                    anchors.verticalCenter: parent.verticalCenter
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    text: cell.title
                }
                KTProgressTimerView {
                    id: dial
                    objectName: "progressTimer"
                    anchors.right: parent.right
                    anchors.rightMargin: KTTheme.gap
                    anchors.verticalCenter: parent.verticalCenter
                    width: 100
                    height: 100
                    arrow: arrowImage
                    KTIcon {
                        id: arrowImage
                        anchors.fill: parent
                        name: "queue_red_arrow"
                        tint: KTTheme.error
                    }
                    KTActionButton {
                        objectName: "dialButton"
                        anchors.centerIn: parent
                        kind: KTActionButton.Link
                        imageName: dial.buttonImage
                        Accessible.name: dial.running ? qsTr("QUEUE_PAUSE") : qsTr("QUEUE_RESUME")
                        onClicked: dial.onPauseResumePress()
                    }
                }
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: KTTheme.outlineWidth
                    color: KTTheme.divider
                }
            }
        }
    }
    KTTableView {
        id: table
        objectName: "queueTable"
        view: list
    }
    Rectangle {
        width: KTTheme.outlineWidth
        x: root.handleWidth
        height: parent.height
        color: KTTheme.divider
    }
}
