import QtQuick
import Savorlane

// A host laid out as the class player holds its steps panel: on a phone the player's view is
// landscape (568 by 320) turned a quarter anticlockwise to fill the portrait window; on a tablet
// it fills the window. The panel's container shows its 34-point strip at the right edge, over
// an area that counts the presses reaching it.
KTBaseViewController {
    id: host
    property int pressesBeneath: 0

    Item {
        id: playerView
        objectName: "playerView"
        anchors.centerIn: parent
        width: KTTheme.tablet ? host.width : host.height
        height: KTTheme.tablet ? host.height : host.width
        rotation: KTTheme.tablet ? 0 : -90

        Rectangle {
            anchors.fill: parent
            color: KTTheme.bar
        }
        MouseArea {
            objectName: "beneath"
            anchors.fill: parent
            onPressed: host.pressesBeneath += 1
        }
        KTContainerView {
            objectName: "stepsContainer"
            segue: "SegueToSteps"
            destination: "KTRecipeStepsMenuViewController"
            x: playerView.width - 34
            width: 300
            height: playerView.height
        }
    }
}
