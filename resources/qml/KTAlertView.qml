import QtQuick
import QtQuick.Controls
import Savorlane.Kit

// An alert: title, message, an optional text field and a row of buttons, the first of them
// the primary one. The controller decides what a press does.
Dialog {
    id: alert
    property QtObject controller
    property string message
    property var buttonTitles: []
    property bool hasTextField: false
    property alias fieldText: field.text

    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 2 * KTTheme.margin : KTTheme.alertWidth, KTTheme.alertWidth)
    modal: true
    closePolicy: Popup.NoAutoClose
    padding: KTTheme.margin
    topPadding: KTTheme.gap
    font: KTTheme.bodyFont

    background: Rectangle {
        radius: KTTheme.radius
        color: KTTheme.background
    }

    header: KTText {
        objectName: "alertTitle"
        visible: text.length > 0
        padding: KTTheme.margin
        bottomPadding: 0
        text: alert.title
        // Alert texts may carry words from outside (a provider's message): never markup.
        textFormat: Text.PlainText
        font: KTTheme.buttonFont
    }

    contentItem: Column {
        spacing: KTTheme.gap + KTTheme.gap / 2

        KTText {
            objectName: "alertMessage"
            width: parent.width
            text: alert.message
            textFormat: Text.PlainText
            visible: text.length > 0
        }
        KTFormField {
            id: field
            objectName: "alertTextField"
            width: parent.width
            visible: alert.hasTextField
        }
    }

    footer: Flow {
        padding: KTTheme.gap
        spacing: KTTheme.gap
        layoutDirection: Qt.RightToLeft

        Repeater {
            model: alert.buttonTitles
            KTActionButton {
                objectName: "alertButton" + index
                kind: index === 0 ? KTActionButton.Primary : KTActionButton.Secondary
                text: modelData
                onClicked: {
                    if (alert.controller)
                        alert.controller._onButtonPress(index)
                }
            }
        }
    }
}
