import QtQuick
import Savorlane
import SavorlaneTest

// A screen that runs a navigation stack of its own in its lower half.
KTSegueRecorder {
    traceName: "host"
    Rectangle {
        anchors.fill: parent
        color: KTTheme.background
    }
    KTContainerView {
        objectName: "stepsContainer"
        y: parent.height / 2
        width: parent.width
        height: parent.height / 2
        segue: "SegueToSteps"
        destination: "KTSegueSampleSteps"
    }
}
