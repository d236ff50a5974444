import QtQuick
import Savorlane.Kit

// One section of the gallery: a header in the section style over its items, stacked.
Column {
    id: section
    property alias title: header.text
    default property alias content: body.data

    spacing: KTTheme.gap

    KTText {
        id: header
        width: section.width
        textStyle: KTText.Section
        font.capitalization: Font.AllUppercase
    }
    Column {
        id: body
        width: section.width
        spacing: KTTheme.gap
    }
}
