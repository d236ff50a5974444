import QtQuick
import Savorlane
import SavorlaneTest

KTSegueRecorder {
    traceName: "child"
    Rectangle {
        anchors.fill: parent
        color: KTTheme.accent
    }
}
