import QtQuick
import Savorlane

KTPopoverContentController {
    width: 200
    height: 120
    Rectangle {
        anchors.fill: parent
        color: KTTheme.background
    }
}
