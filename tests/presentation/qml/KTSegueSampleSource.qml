import QtQuick
import Savorlane
import SavorlaneTest

// A screen with one segue of each kind: three declared, one embedding a child in a container.
KTSegueRecorder {
    id: root
    traceName: "source"

    KTSegue { identifier: "SegueToPushed"; destination: "KTSegueSamplePlain"; kind: KTSegue.Push }
    KTSegue { identifier: "SegueToPanel"; destination: "KTModalSamplePanel"; kind: KTSegue.Modal }
    KTSegue { id: toPopover; identifier: "SegueToPopover"; destination: "KTSegueSamplePopover"; kind: KTSegue.Popover }

    Rectangle {
        anchors.fill: parent
        color: KTTheme.background
    }
    Rectangle {
        objectName: "popoverButton"
        x: 20; y: 40
        width: 120; height: 44
        radius: 8
        color: KTTheme.accent
        TapHandler { onTapped: toPopover.trigger(parent) }
    }
    Item {
        y: 240
        width: parent.width
        height: 240
        KTContainerView {
            objectName: "childContainer"
            anchors.fill: parent
            anchors.margins: 20
            segue: "SegueToChild"
            destination: "KTSegueSampleChild"
        }
    }
}
