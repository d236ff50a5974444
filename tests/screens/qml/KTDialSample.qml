import QtQuick
import Savorlane

// A progress dial alone on white; its arrow is a bare item, so the ring's pixels show clear.
Rectangle {
    color: KTTheme.background
    KTProgressTimerView {
        objectName: "dial"
        x: 20
        y: 20
        width: 100
        height: 100
        arrow: arrowItem
        Item {
            id: arrowItem
            objectName: "arrow"
            anchors.fill: parent
        }
    }
}
