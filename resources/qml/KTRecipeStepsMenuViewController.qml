import QtQuick
import Savorlane

// The class player's steps panel: a handle strip standing on its side at the left, then the
// recipe's name over the list of steps, the current one highlighted in the accent.
KTRecipeStepsMenuViewController {
    id: root
    tableView: table
    handle: stepsHandle

    readonly property int handleWidth: 34

    Rectangle {
        anchors.fill: parent
        color: KTTheme.background
    }
    // A press on the panel is the panel's: it must not reach the player's pages beneath.
    MouseArea {
        anchors.fill: parent
    }
    // Laid out lengthwise and turned a quarter anticlockwise by the panel, so it fills the strip.
    KTMenuHandle {
        id: stepsHandle
        objectName: "stepsHandle"
        width: Math.max(120, handleTitle.implicitWidth + 2 * KTTheme.gap)
        height: root.handleWidth
        x: root.handleWidth / 2 - width / 2
        y: root.height / 2 - height / 2
        Accessible.role: Accessible.Button
        Accessible.name: handleTitle.text
        Accessible.onPressAction: stepsHandle.activate()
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
            text: qsTr("STEPS_HANDLE")
        }
    }
    Rectangle {
        x: root.handleWidth
        width: KTTheme.outlineWidth
        height: parent.height
        color: KTTheme.divider
    }
    KTText {
        id: nameLabel
        objectName: "recipeName"
        x: root.handleWidth + KTTheme.margin
        y: KTTheme.margin
        width: parent.width - x - KTTheme.margin
        textStyle: KTText.Title
        textFormat: Text.PlainText
        maximumLineCount: 2
        elide: Text.ElideRight
        Accessible.role: Accessible.Heading
        text: root.recipeName
    }
    ListView {
        id: list
        objectName: "stepsList"
        x: root.handleWidth + KTTheme.outlineWidth
        anchors.top: nameLabel.bottom
        anchors.topMargin: KTTheme.gap
        anchors.bottom: parent.bottom
        width: parent.width - x
        clip: true
        reuseItems: true
        model: table.model
        delegate: KTStepsMenuCell {
            id: cell
            width: ListView.view.width
            height: Math.max(KTTheme.rowHeight, stepLabel.implicitHeight + 2 * KTTheme.gap)
            backgroundImageView: highlight
            activeFocusOnTab: true
            Accessible.role: Accessible.ListItem
            Accessible.name: cell.stepNumber + " " + cell.stepText
            Accessible.onPressAction: root._onStepPress(cell.row)
            Keys.onReturnPressed: root._onStepPress(cell.row)
            Keys.onEnterPressed: root._onStepPress(cell.row)
            Keys.onSpacePressed: root._onStepPress(cell.row)
            Rectangle {
                id: highlight
                objectName: "stepHighlight"
                anchors.fill: parent
                color: KTTheme.accent
            }
            KTText {
                id: numberLabel
                objectName: "stepNumber"
                x: KTTheme.margin
                y: KTTheme.gap
                width: 32 * KTTheme.textScale
                onFill: highlight.visible
                text: cell.stepNumber
            }
            KTText {
                id: stepLabel
                objectName: "stepText"
                anchors.left: numberLabel.right
                anchors.right: parent.right
                anchors.rightMargin: KTTheme.margin
                y: KTTheme.gap
                onFill: highlight.visible
                // Step texts come from the server: never read as markup.
                textFormat: Text.PlainText
                text: cell.stepText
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
                border.color: highlight.visible ? KTTheme.textOnFill : KTTheme.accent
            }
        }
    }
    KTText {
        objectName: "noSteps"
        anchors.centerIn: list
        width: list.width - 2 * KTTheme.margin
        horizontalAlignment: Text.AlignHCenter
        textStyle: KTText.Secondary
        visible: list.count === 0
        text: qsTr("STEPS_EMPTY")
    }
    KTTableView {
        id: table
        objectName: "stepsTable"
        view: list
    }
}
