import QtQuick
import Savorlane
import SavorlaneTest

KTSegueRecorder {
    traceName: "plain"
    Rectangle {
        anchors.fill: parent
        color: KTTheme.bar
    }
}
