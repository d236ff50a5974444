import QtQuick
import Savorlane

// The running step timers as a strip of chips, each with its label, the time left and a cancel
// button; shown only while timers run. The player lists them over its pages, other screens
// along their foot.
Item {
    id: strip
    objectName: "stepTimersStrip"
    implicitHeight: KTTheme.touchSize + 2 * KTTheme.gap
    visible: timers.running
    Accessible.role: Accessible.List
    Accessible.name: timers.title

    KTStepTimerList {
        id: timers
    }

    // As wide as its chips, within the place it is given.
    Rectangle {
        x: chips.x - KTTheme.gap
        width: chips.width + 2 * KTTheme.gap
        height: parent.height
        radius: KTTheme.radius
        color: KTTheme.overlayPanel
    }
    ListView {
        id: chips
        objectName: "stepTimersList"
        x: KTTheme.gap
        y: KTTheme.gap
        width: Math.min(parent.width - 2 * KTTheme.gap, contentWidth)
        height: parent.height - 2 * KTTheme.gap
        orientation: ListView.Horizontal
        spacing: KTTheme.gap
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: timers.timers
        delegate: Rectangle {
            id: chip
            objectName: "stepTimer"
            required property var modelData
            height: chips.height
            width: chipRow.implicitWidth + 2 * KTTheme.gap
            radius: KTTheme.radius
            color: KTTheme.background
            Accessible.role: Accessible.ListItem
            Accessible.name: chip.modelData.spoken

            Row {
                id: chipRow
                x: KTTheme.gap
                height: parent.height
                spacing: KTTheme.gap

                // The time left comes first and stays whole; the label gives way in a narrow place.
                KTText {
                    id: remaining
                    objectName: "stepTimerRemaining"
                    anchors.verticalCenter: parent.verticalCenter
                    textStyle: KTText.Section
                    wrapMode: Text.NoWrap
                    text: chip.modelData.remaining
                }
                KTText {
                    objectName: "stepTimerLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.max(0, Math.min(implicitWidth, KTTheme.tablet ? 260 : 150,
                                                strip.width - 6 * KTTheme.gap - remaining.implicitWidth - KTTheme.touchSize))
                    wrapMode: Text.NoWrap
                    elide: Text.ElideRight
                    text: chip.modelData.label
                }
                KTActionButton {
                    objectName: "stepTimerCancel"
                    anchors.verticalCenter: parent.verticalCenter
                    kind: KTActionButton.Link
                    imageName: "close"
                    Accessible.name: chip.modelData.cancelName
                    onClicked: timers.cancel(chip.modelData.id)
                }
            }
        }
    }
}
