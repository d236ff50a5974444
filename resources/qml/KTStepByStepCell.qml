import QtQuick
import Savorlane

// A page of the class player, a delegate of its step list: the step's still (its video placed
// inside it) centred in the page, the number and text on a scrim along its foot, and the
// replay button in its corner.
KTStepByStepCell {
    id: cell
    objectName: "KTStepByStepCell"
    imageView: picture
    width: ListView.view ? ListView.view.width : 0
    height: ListView.view ? ListView.view.pitch : 0

    ListView.onPooled: cell.didEnterReusePool()
    ListView.onReused: cell.didLeaveReusePool()

    Rectangle {
        anchors.fill: picture
        radius: KTTheme.radius
        color: KTTheme.videoBackdrop
    }
    KTImageView {
        id: picture
        objectName: "stepPicture"
        height: Math.min(parent.height - 2 * KTTheme.gap,
                         (parent.width - 2 * (KTTheme.touchSize + 2 * KTTheme.gap)) * 9 / 16)
        width: height * 16 / 9
        anchors.centerIn: parent
        clip: true
        Accessible.role: Accessible.Graphic
        Accessible.name: cell.stepDescription

        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.height / 3
            z: 1
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.rgba(KTTheme.scrim.r, KTTheme.scrim.g, KTTheme.scrim.b, 0) }
                GradientStop { position: 1; color: KTTheme.scrim }
            }
        }
        Row {
            z: 2
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: KTTheme.margin
            spacing: KTTheme.gap

            KTText {
                id: number
                objectName: "stepNumber"
                visible: !cell.stepNumberHidden
                textStyle: KTText.Title
                onFill: true
                text: cell.stepNumber
            }
            KTText {
                objectName: "stepDescription"
                width: parent.width - (number.visible ? number.width + parent.spacing : 0)
                textStyle: cell.stepNumberHidden ? KTText.Title : KTText.Body
                onFill: true
                wrapMode: Text.WordWrap
                maximumLineCount: 3
                elide: Text.ElideRight
                text: cell.stepDescription
            }
        }
        KTStepTimerOffer {
            id: timerOffer
            cell: cell
        }
        KTActionButton {
            objectName: "stepTimerButton"
            z: 2
            // Beside the replay button, clear of the running timers over the pages' top left.
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.topMargin: KTTheme.gap
            anchors.rightMargin: KTTheme.touchSize + 2 * KTTheme.gap
            kind: KTActionButton.Primary
            visible: timerOffer.available
            text: timerOffer.buttonText
            Accessible.name: timerOffer.accessibleName
            onClicked: timerOffer.start()
        }
        KTActionButton {
            objectName: "replayButton"
            z: 2
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: KTTheme.gap
            kind: KTActionButton.Primary
            imageName: "play"
            enabled: cell.active
            Accessible.name: qsTr("CLASS_REPLAY")
            onClicked: cell.onReplayPress()
        }
    }
}
