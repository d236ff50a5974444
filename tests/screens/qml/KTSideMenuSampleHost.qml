import QtQuick
import Savorlane

// A host laid out as the main screen holds its side panels: the main menu's container pushed out
// to the left with the menu button at the edge, and the queue's container showing only its
// 34-point strip at the right.
KTBaseViewController {
    id: host

    Rectangle {
        anchors.fill: parent
        color: KTTheme.bar
    }
    KTMenuHandle {
        objectName: "menuButton"
        y: KTTheme.wideGap
        width: KTTheme.touchSize
        height: KTTheme.touchSize
        KTIcon {
            anchors.centerIn: parent
            name: "menu"
        }
    }
    KTContainerView {
        objectName: "queueContainer"
        segue: "SegueToQueueMenu"
        destination: "KTQueueMenuViewController"
        x: host.width - 34
        width: KTTheme.tablet ? 380 : 290
        height: host.height
    }
    KTContainerView {
        objectName: "menuContainer"
        segue: "SegueToMainMenu"
        destination: "KTMainMenuViewController"
        x: -width
        width: KTTheme.tablet ? 320 : 270
        height: host.height
    }
}
