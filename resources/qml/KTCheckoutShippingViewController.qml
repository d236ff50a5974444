import QtQuick
import Savorlane

// The shipping form: name, address, phone and notes in reading order (their tags), and Next.
KTCheckoutShippingViewController {
    id: root
    scrollView: flick
    first: firstField
    last: lastField
    street: streetField
    street2: street2Field
    city: cityField
    stateField: stateInput
    zip: zipField
    phone: phoneField
    notes: notesField

    Rectangle {
        anchors.fill: parent
        color: KTTheme.background
    }

    Flickable {
        id: flick
        objectName: "shippingScroll"
        anchors.fill: parent
        contentWidth: width
        contentHeight: form.height + 2 * KTTheme.margin
        clip: true

        Column {
            id: form
            x: KTTheme.margin
            y: KTTheme.margin
            width: flick.width - 2 * KTTheme.margin
            spacing: KTTheme.gap

            Row {
                width: parent.width
                spacing: KTTheme.gap
                KTFormField {
                    id: firstField
                    objectName: "first"
                    property int tag: 1
                    property int returnKey: Qt.EnterKeyNext
                    EnterKey.type: returnKey
                    width: (parent.width - KTTheme.gap) / 2
                    placeholderText: root.texts.firstName
                    onAccepted: root.textFieldShouldReturn(this)
                }
                KTFormField {
                    id: lastField
                    objectName: "last"
                    property int tag: 2
                    property int returnKey: Qt.EnterKeyNext
                    EnterKey.type: returnKey
                    width: (parent.width - KTTheme.gap) / 2
                    placeholderText: root.texts.lastName
                    onAccepted: root.textFieldShouldReturn(this)
                }
            }
            KTFormField {
                id: streetField
                objectName: "street"
                property int tag: 3
                property int returnKey: Qt.EnterKeyNext
                EnterKey.type: returnKey
                width: parent.width
                placeholderText: root.texts.street
                onAccepted: root.textFieldShouldReturn(this)
            }
            KTFormField {
                id: street2Field
                objectName: "street2"
                property int tag: 4
                property int returnKey: Qt.EnterKeyNext
                EnterKey.type: returnKey
                width: parent.width
                placeholderText: root.texts.street2
                onAccepted: root.textFieldShouldReturn(this)
            }
            KTFormField {
                id: cityField
                objectName: "city"
                property int tag: 5
                property int returnKey: Qt.EnterKeyNext
                EnterKey.type: returnKey
                width: parent.width
                placeholderText: root.texts.city
                onAccepted: root.textFieldShouldReturn(this)
            }
            Row {
                width: parent.width
                spacing: KTTheme.gap
                KTFormField {
                    id: stateInput
                    objectName: "state"
                    property int tag: 6
                    property int returnKey: Qt.EnterKeyNext
                    EnterKey.type: returnKey
                    width: (parent.width - KTTheme.gap) / 3
                    format: KTTextField.State
                    placeholderText: root.texts.state
                    onAccepted: root.textFieldShouldReturn(this)
                }
                KTFormField {
                    id: zipField
                    objectName: "zip"
                    property int tag: 7
                    property int returnKey: Qt.EnterKeyNext
                    EnterKey.type: returnKey
                    width: (parent.width - KTTheme.gap) * 2 / 3
                    format: KTTextField.PostalCode
                    placeholderText: root.texts.zip
                    onAccepted: root.textFieldShouldReturn(this)
                }
            }
            KTFormField {
                id: phoneField
                objectName: "phone"
                property int tag: 8
                property int returnKey: Qt.EnterKeyNext
                EnterKey.type: returnKey
                width: parent.width
                format: KTTextField.Phone
                placeholderText: root.texts.phone
                onAccepted: root.textFieldShouldReturn(this)
            }
            KTFormField {
                id: notesField
                objectName: "notes"
                property int tag: 9
                property int returnKey: Qt.EnterKeySend
                EnterKey.type: returnKey
                width: parent.width
                placeholderText: root.texts.notes
                onAccepted: root.textFieldShouldReturn(this)
            }
            KTActionButton {
                objectName: "nextButton"
                width: parent.width
                text: root.texts.next
                onClicked: root.submit()
            }
        }
    }
    KTSegue {
        identifier: "SegueToCheckoutBilling"
        destination: "KTCheckoutBillingViewController"
        kind: KTSegue.Push
    }
}
