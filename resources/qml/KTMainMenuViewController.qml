import QtQuick
import Savorlane

// The main menu: a way back to the first screen, the four entries, the settings popover and the
// version, on a white panel edged by a divider.
KTMainMenuViewController {
    id: root
    tableView: table

    KTSegue {
        identifier: "SegueToSettings"
        destination: "KTSettingsViewController"
        kind: KTSegue.Popover
    }

    Rectangle {
        anchors.fill: parent
        color: KTTheme.background
    }
    Rectangle {
        anchors.right: parent.right
        width: KTTheme.outlineWidth
        height: parent.height
        color: KTTheme.divider
    }
    KTActionButton {
        id: infoButton
        objectName: "infoButton"
        x: KTTheme.margin
        y: KTTheme.wideGap
        kind: KTActionButton.Link
        text: qsTr("MAIN_MENU_INFO")
        onClicked: root._onInfoPress()
    }
    ListView {
        id: list
        objectName: "menuList"
        anchors.top: infoButton.bottom
        anchors.topMargin: KTTheme.wideGap
        anchors.bottom: settingsButton.top
        width: parent.width - KTTheme.outlineWidth
        interactive: false
        reuseItems: true
        model: table.model
        delegate: KTMainMenuViewCell {
            id: cell
            width: ListView.view.width
            height: KTTheme.rowHeight
            activeFocusOnTab: true
            Accessible.role: Accessible.MenuItem
            Accessible.name: cell.text
            Accessible.onPressAction: root._onEntryPress(cell.row)
            Keys.onReturnPressed: root._onEntryPress(cell.row)
            Keys.onEnterPressed: root._onEntryPress(cell.row)
            Keys.onSpacePressed: root._onEntryPress(cell.row)
            Rectangle {
                anchors.fill: parent
                color: cell.selected ? KTTheme.accent : "transparent"
            }
            KTText {
                anchors.verticalCenter: parent.verticalCenter
                x: KTTheme.margin
                width: parent.width - 2 * KTTheme.margin
                onFill: cell.selected
                text: cell.text
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: KTTheme.outlineWidth
                color: KTTheme.divider
            }
            // The focus ring of a row reached from the keyboard.
            Rectangle {
                anchors.fill: parent
                visible: cell.activeFocus
                color: "transparent"
                border.width: 2 * KTTheme.outlineWidth
                border.color: cell.selected ? KTTheme.textOnFill : KTTheme.accent
            }
        }
    }
    KTTableView {
        id: table
        objectName: "menuTable"
        view: list
    }
    KTActionButton {
        id: settingsButton
        objectName: "settingsButton"
        x: KTTheme.margin
        anchors.bottom: versionLabel.top
        anchors.bottomMargin: KTTheme.gap
        kind: KTActionButton.Secondary
        text: qsTr("MAIN_MENU_SETTINGS")
        onClicked: root.triggerSegueWithIdentifier("SegueToSettings", settingsButton)
    }
    KTText {
        id: versionLabel
        objectName: "versionLabel"
        x: KTTheme.margin
        anchors.bottom: parent.bottom
        anchors.bottomMargin: KTTheme.wideGap
        textStyle: KTText.Caption
        text: root.versionText
    }
}
