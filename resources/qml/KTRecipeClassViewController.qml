import QtQuick
import Savorlane

// The class player: the step pages along y, the back button, and the places of the steps panel
// (at the right edge, its strip showing) and of the ingredients panel (at the left), all on a
// stage: on a phone it is laid out landscape, the window's height wide, and the controller
// turns it a quarter turn so that it fills the window.
KTRecipeClassViewController {
    id: root
    stageView: stage
    stepsView: stepsTable
    backButton: backButton
    stepsMenuView: stepsContainer
    ingredientsMenuView: ingredientsContainer
    focus: true
    Keys.onEscapePressed: root.closeView()

    readonly property int panelStrip: 34
    readonly property int panelWidth: KTTheme.tablet ? 380 : 300

    Item {
        id: stage
        objectName: "stage"
        width: KTTheme.tablet ? parent.width : parent.height
        height: KTTheme.tablet ? parent.height : parent.width
        anchors.centerIn: parent
        clip: true

        Rectangle {
            anchors.fill: parent
            color: KTTheme.background
        }
        ListView {
            id: pages
            objectName: "stepsList"
            anchors.fill: parent
            reuseItems: true
            boundsBehavior: Flickable.StopAtBounds
            model: stepsTable.model
            readonly property int pitch: root.pitch
            header: Item { width: 1; height: root.leadingInset(pages.height) }
            footer: Item { width: 1; height: root.trailingInset(pages.height) }
            delegate: Qt.createComponent("KTStepByStepCell.qml")
            Accessible.role: Accessible.List
            Accessible.name: root.recipeName
        }
        // What a screen reader hears as the step changes: the item's name follows the current
        // step, and each change of it reaches the reader as a name change.
        Item {
            objectName: "currentStepText"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: KTTheme.gap
            Accessible.role: Accessible.StaticText
            Accessible.name: root.currentStepText
            Accessible.description: qsTr("CLASS_CURRENT_STEP")
        }
        KTActionButton {
            id: backButton
            objectName: "backButton"
            // Beside the ingredients panel's strip at the left edge, not beneath it.
            x: root.panelStrip + KTTheme.gap
            y: KTTheme.gap
            kind: KTActionButton.Secondary
            imageName: "chevron_left"
            Accessible.name: qsTr("CLASS_BACK")
            Accessible.description: qsTr("CLASS_BACK_HINT")
            onClicked: root.closeView()
        }
        // Cook mode's microphone switch, and while it is on what the player hears through.
        KTActionButton {
            id: voiceButton
            objectName: "voiceButton"
            readonly property bool listening: root.voiceControl !== null && root.voiceControl.listening
            anchors.left: backButton.right
            anchors.leftMargin: KTTheme.gap
            y: KTTheme.gap
            visible: root.voiceControl !== null
            kind: listening ? KTActionButton.Primary : KTActionButton.Secondary
            text: listening ? qsTr("CLASS_VOICE_ON") : qsTr("CLASS_VOICE_OFF")
            Accessible.role: Accessible.CheckBox
            Accessible.checkable: true
            Accessible.checked: listening
            Accessible.name: qsTr("CLASS_VOICE")
            onClicked: root.voiceControl.setListening(!listening)
        }
        KTText {
            objectName: "voiceState"
            anchors.left: voiceButton.right
            anchors.leftMargin: KTTheme.gap
            anchors.verticalCenter: voiceButton.verticalCenter
            visible: text.length > 0
            textStyle: root.voiceControl && root.voiceControl.problem !== KTVoiceControl.NoProblem ? KTText.Error : KTText.Caption
            text: !root.voiceControl ? ""
                : root.voiceControl.problem === KTVoiceControl.NoMicrophone ? qsTr("CLASS_VOICE_NO_MICROPHONE")
                : root.voiceControl.problem === KTVoiceControl.VoiceUnavailable ? qsTr("CLASS_VOICE_UNAVAILABLE")
                : root.voiceControl.listening ? qsTr("CLASS_VOICE_LISTENING") : ""
        }
        // The running step timers, over the top left of the pages under the back and voice
        // buttons; the step's own buttons keep the top right.
        Loader {
            objectName: "stepTimersPlace"
            x: backButton.x
            y: backButton.y + backButton.height + KTTheme.gap
            width: parent.width / 2 - x
            source: "KTStepTimersStrip.qml"
        }
        KTContainerView {
            id: ingredientsContainer
            objectName: "ingredientsMenuView"
            segue: "SegueToIngredients"
            destination: "KTRecipeIngredientsMenuViewController"
            x: root.panelStrip - width
            width: root.panelWidth
            height: parent.height
        }
        KTContainerView {
            id: stepsContainer
            objectName: "stepsMenuView"
            segue: "SegueToSteps"
            destination: "KTRecipeStepsMenuViewController"
            x: parent.width - root.panelStrip
            width: root.panelWidth
            height: parent.height
        }
    }
    KTTableView {
        id: stepsTable
        objectName: "stepsTable"
        view: pages
    }
}
