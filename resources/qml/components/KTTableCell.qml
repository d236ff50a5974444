import QtQuick
import QtQuick.Templates as T
import Savorlane.Kit

// A row of a list: an optional image, a title, a detail on the right and an optional chevron,
// over a divider. A selected row shows its title in the accent.
T.AbstractButton {
    id: cell
    property string detail
    property string imageName
    property bool selected: false
    property bool disclosure: false

    implicitWidth: 240
    implicitHeight: KTTheme.rowHeight
    leftPadding: KTTheme.margin
    rightPadding: KTTheme.margin
    focusPolicy: Qt.StrongFocus

    Accessible.role: Accessible.ListItem
    Accessible.name: detail.length > 0 ? text + ", " + detail : text
    Accessible.selected: selected
    Keys.onReturnPressed: cell.clicked()
    Keys.onEnterPressed: cell.clicked()

    contentItem: Item {
        implicitHeight: title.implicitHeight

        KTIcon {
            id: leading
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            visible: cell.imageName.length > 0
            name: cell.imageName
        }
        KTText {
            id: title
            objectName: cell.objectName.length > 0 ? cell.objectName + "Title" : ""
            anchors.left: leading.visible ? leading.right : parent.left
            anchors.leftMargin: leading.visible ? KTTheme.gap + KTTheme.gap / 2 : 0
            anchors.right: detailText.left
            anchors.rightMargin: KTTheme.gap
            anchors.verticalCenter: parent.verticalCenter
            text: cell.text
            color: cell.selected ? KTTheme.accent : KTTheme.bodyText
            wrapMode: Text.NoWrap
            elide: Text.ElideRight
        }
        KTText {
            id: detailText
            anchors.right: chevron.visible ? chevron.left : parent.right
            anchors.verticalCenter: parent.verticalCenter
            textStyle: KTText.Caption
            text: cell.detail
            wrapMode: Text.NoWrap
        }
        KTIcon {
            id: chevron
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: visible ? KTTheme.iconSize * 2 / 3 : 0
            height: KTTheme.iconSize * 2 / 3
            visible: cell.disclosure
            name: "chevron_right"
            tint: KTTheme.muted
        }
    }

    background: Rectangle {
        color: cell.pressed ? KTTheme.pressedBackground : KTTheme.background

        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: cell.leftPadding
            height: KTTheme.outlineWidth
            color: KTTheme.divider
        }
        Rectangle {
            anchors.fill: parent
            visible: cell.visualFocus
            color: "transparent"
            border.width: 2 * KTTheme.outlineWidth
            border.color: KTTheme.accent
        }
    }
}
