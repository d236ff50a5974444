import QtQuick
import Savorlane.Kit

// A label in one of the house styles: its face, size and colour come from the theme.
Text {
    id: label

    enum Style { Body, Title, Section, Caption, Secondary, Error }
    property int textStyle: KTText.Body
    // On the accent or a dark panel rather than on white.
    property bool onFill: false
    // Recipe names and ingredients come from the service: markup in them is shown as written,
    // never laid out or fetched.
    textFormat: Text.PlainText

    font: textStyle === KTText.Title ? KTTheme.titleFont
        : textStyle === KTText.Section ? KTTheme.sectionFont
        : textStyle === KTText.Caption ? KTTheme.captionFont
        : KTTheme.bodyFont
    color: onFill ? KTTheme.textOnFill
         : textStyle === KTText.Error ? KTTheme.error
         : textStyle === KTText.Section || textStyle === KTText.Caption || textStyle === KTText.Secondary
           ? KTTheme.secondaryText
         : KTTheme.bodyText
    wrapMode: Text.WordWrap

    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
