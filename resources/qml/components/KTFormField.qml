import QtQuick
import QtQuick.Controls
import Savorlane.Kit

// A form field with the form look of KTTextField and one of its formats; the border takes the
// accent while the field has focus. The frame is the field's own: a style's frame rebinds its
// border to the style's colours whenever the focus changes.
TextField {
    id: field
    property int format: KTTextField.Plain

    KTTextField.format: field.format
    implicitHeight: KTTheme.touchSize
    inputMethodHints: field.format === KTTextField.Plain || field.format === KTTextField.State
                      ? Qt.ImhNone : Qt.ImhDigitsOnly

    Accessible.name: placeholderText

    background: Rectangle {
        implicitHeight: KTTheme.touchSize
        color: KTTheme.background
        border.width: KTTheme.outlineWidth
        border.color: field.activeFocus ? KTTheme.accent : KTTheme.fieldBorder
    }
}
