import QtQuick
import QtQuick.Controls

// An alert: title, message, an optional text field and a row of buttons. The controller
// decides what a press does.
Dialog {
    id: alert
    property QtObject controller
    property string message
    property var buttonTitles: []
    property bool hasTextField: false
    property alias fieldText: field.text

    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 40 : 280, 320)
    modal: true
    closePolicy: Popup.NoAutoClose
    padding: 16
    font.family: "Inter"

    contentItem: Column {
        spacing: 12

        Text {
            objectName: "alertMessage"
            width: parent.width
            text: alert.message
            visible: text.length > 0
            wrapMode: Text.WordWrap
            font.family: "Inter"
            font.pixelSize: 14
        }
        TextField {
            id: field
            objectName: "alertTextField"
            width: parent.width
            visible: alert.hasTextField
        }
    }

    footer: Row {
        padding: 8
        spacing: 8
        layoutDirection: Qt.RightToLeft

        Repeater {
            model: alert.buttonTitles
            Button {
                objectName: "alertButton" + index
                text: modelData
                onClicked: alert.controller._onButtonPress(index)
            }
        }
    }
}
