import QtQuick
import QtQuick.Controls
import Savorlane.Kit

// A form field with the form look of KTTextField and one of its formats; the border takes the
// accent while the field has focus.
TextField {
    id: field
    property int format: KTTextField.Plain

    KTTextField.format: field.format
    KTTextField.borderColor: field.activeFocus ? KTTheme.accent : KTTheme.fieldBorder
    implicitHeight: KTTheme.touchSize
    inputMethodHints: field.format === KTTextField.Plain || field.format === KTTextField.State
                      ? Qt.ImhNone : Qt.ImhDigitsOnly

    Accessible.name: placeholderText
}
