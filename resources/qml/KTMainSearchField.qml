import QtQuick
import Savorlane.Kit

// The library's keyword box. Loaded the first time the library shows, so the launch never
// loads the controls a form field is made of.
KTFormField {
    objectName: "searchBox"
    placeholderText: qsTr("MAIN_SEARCH_PLACEHOLDER")
    onAccepted: focus = false
    // The search view draws the frame around the icon, the box and its clear button.
    background: Item {
        implicitHeight: KTTheme.touchSize
    }
}
