import QtQuick
import Savorlane.Kit

// Every component of the kit in its states, for a look at the house style on a phone and a
// tablet. The sections flow in one column on a phone and two on a tablet; a new section is
// one more line in the Flow.
Flickable {
    id: gallery
    objectName: "gallery"
    readonly property real sectionWidth: KTTheme.tablet ? (width - 2 * KTTheme.margin - KTTheme.wideGap) / 2
                                                        : width - 2 * KTTheme.margin

    contentWidth: width
    contentHeight: sections.height + 2 * KTTheme.margin
    boundsBehavior: Flickable.StopAtBounds

    Rectangle {
        width: gallery.contentWidth
        height: Math.max(gallery.contentHeight, gallery.height)
        color: KTTheme.background
    }

    Flow {
        id: sections
        x: KTTheme.margin
        y: KTTheme.margin
        width: gallery.width - 2 * KTTheme.margin
        spacing: KTTheme.wideGap

        KTGallerySection {
            objectName: "textsSection"
            width: gallery.sectionWidth
            title: qsTr("GALLERY_TEXTS")

            KTText {
                objectName: "titleText"
                width: parent.width
                textStyle: KTText.Title
                text: qsTr("GALLERY_TITLE_SAMPLE")
            }
            KTText {
                objectName: "bodyText"
                width: parent.width
                text: qsTr("GALLERY_BODY_SAMPLE")
            }
            KTText {
                objectName: "captionText"
                width: parent.width
                textStyle: KTText.Caption
                text: qsTr("GALLERY_CAPTION_SAMPLE")
            }
            KTText {
                objectName: "secondaryText"
                width: parent.width
                textStyle: KTText.Secondary
                text: qsTr("GALLERY_SECONDARY_SAMPLE")
            }
            KTText {
                objectName: "errorText"
                width: parent.width
                textStyle: KTText.Error
                text: qsTr("GALLERY_ERROR_SAMPLE")
            }
        }

        KTGallerySection {
            objectName: "buttonsSection"
            width: gallery.sectionWidth
            title: qsTr("GALLERY_BUTTONS")

            Flow {
                width: parent.width
                spacing: KTTheme.gap

                KTActionButton {
                    objectName: "primaryButton"
                    text: qsTr("GALLERY_PRIMARY")
                }
                KTActionButton {
                    objectName: "secondaryButton"
                    kind: KTActionButton.Secondary
                    text: qsTr("GALLERY_SECONDARY")
                }
                KTActionButton {
                    objectName: "linkButton"
                    kind: KTActionButton.Link
                    text: qsTr("GALLERY_LINK")
                }
                KTActionButton {
                    objectName: "disabledButton"
                    enabled: false
                    text: qsTr("GALLERY_DISABLED")
                }
                KTActionButton {
                    objectName: "imageButton"
                    kind: KTActionButton.Secondary
                    imageName: "download"
                    text: qsTr("GALLERY_DOWNLOAD")
                }
                KTActionButton {
                    objectName: "closeButton"
                    kind: KTActionButton.Link
                    imageName: "close"
                    Accessible.name: qsTr("GALLERY_CLOSE")
                }
            }
            Row {
                spacing: KTTheme.gap

                KTLabel {
                    objectName: "paintedLabel"
                    width: 120
                    height: KTTheme.touchSize
                    leftInset: KTTheme.gap
                    text: qsTr("GALLERY_PAINTED_LABEL")
                    font: KTTheme.bodyFont
                }
                KTButton {
                    objectName: "paintedButton"
                    width: 120
                    height: KTTheme.touchSize
                    title: qsTr("GALLERY_PAINTED_BUTTON")
                    font: KTTheme.buttonFont
                    borderColor: KTTheme.accent
                    borderWidth: KTTheme.outlineWidth
                }
            }
        }

        KTGallerySection {
            objectName: "fieldsSection"
            width: gallery.sectionWidth
            title: qsTr("GALLERY_FIELDS")

            Repeater {
                model: [
                    { name: "plainField", format: KTTextField.Plain, hint: qsTr("GALLERY_FIELD_PLAIN") },
                    { name: "postalCodeField", format: KTTextField.PostalCode, hint: qsTr("GALLERY_FIELD_POSTAL_CODE") },
                    { name: "ccNumberField", format: KTTextField.CcNumber, hint: qsTr("GALLERY_FIELD_CARD_NUMBER") },
                    { name: "ccCvcField", format: KTTextField.CcCvc, hint: qsTr("GALLERY_FIELD_CVC") },
                    { name: "stateField", format: KTTextField.State, hint: qsTr("GALLERY_FIELD_STATE") },
                    { name: "phoneField", format: KTTextField.Phone, hint: qsTr("GALLERY_FIELD_PHONE") },
                    { name: "ccExpirationField", format: KTTextField.CcExpiration, hint: qsTr("GALLERY_FIELD_EXPIRATION") }
                ]
                KTFormField {
                    objectName: modelData.name
                    width: parent.width
                    format: modelData.format
                    placeholderText: modelData.hint
                }
            }
        }

        KTGallerySection {
            objectName: "cellsSection"
            width: gallery.sectionWidth
            title: qsTr("GALLERY_CELLS")

            Column {
                width: parent.width

                KTTableCell {
                    objectName: "plainCell"
                    width: parent.width
                    text: qsTr("GALLERY_CELL_PLAIN")
                }
                KTTableCell {
                    objectName: "disclosureCell"
                    width: parent.width
                    text: qsTr("GALLERY_CELL_DETAIL")
                    detail: qsTr("GALLERY_CELL_DETAIL_VALUE")
                    disclosure: true
                }
                KTTableCell {
                    objectName: "selectedCell"
                    width: parent.width
                    text: qsTr("GALLERY_CELL_SELECTED")
                    imageName: selected ? "radio_selected.png" : "radio_unselected.png"
                    selected: true
                    onClicked: selected = !selected
                }
                KTTableCell {
                    objectName: "pantryCell"
                    width: parent.width
                    text: qsTr("GALLERY_CELL_PANTRY")
                    imageName: selected ? "pantry_selected.png" : "pantry_unselected.png"
                    onClicked: selected = !selected
                }
            }
        }

        KTGallerySection {
            objectName: "imagesSection"
            width: gallery.sectionWidth
            title: qsTr("GALLERY_IMAGES")

            Grid {
                id: images
                width: parent.width
                columns: Math.floor((width + KTTheme.gap) / (KTTheme.touchSize + KTTheme.gap))
                spacing: KTTheme.gap

                Repeater {
                    model: KTTheme.imageNames
                    KTIcon {
                        objectName: "image_" + modelData
                        width: KTTheme.touchSize
                        height: KTTheme.touchSize
                        name: modelData
                        Accessible.name: modelData
                    }
                }
            }
        }

        KTGallerySection {
            objectName: "overlaysSection"
            width: gallery.sectionWidth
            title: qsTr("GALLERY_OVERLAYS")

            Rectangle {
                width: parent.width
                height: 260
                color: KTTheme.bar

                KTAlertView {
                    objectName: "galleryAlert"
                    visible: true
                    modal: false
                    title: qsTr("GALLERY_ALERT_TITLE")
                    message: qsTr("GALLERY_ALERT_MESSAGE")
                    hasTextField: true
                    buttonTitles: [qsTr("GALLERY_ALERT_OK"), qsTr("GALLERY_ALERT_CANCEL")]
                }
            }
            Rectangle {
                width: parent.width
                height: 140
                color: KTTheme.bar

                KTActivityOverlay {
                    objectName: "galleryOverlay"
                    visible: true
                    dimmed: true
                    text: qsTr("GALLERY_OVERLAY_TEXT")
                }
            }
        }
    }
}
