import QtQuick
import Savorlane

// The billing form: cardholder and card, the same-as-shipping switch, and the billing address
// it hides; Next asks for the delivery step.
KTCheckoutBillingViewController {
    id: root
    scrollView: flick
    first: firstField
    last: lastField
    cc_num: ccNumField
    cc_exp: ccExpField
    cc_cvc: ccCvcField
    street: streetField
    street2: street2Field
    city: cityField
    stateField: stateInput
    zip: zipField
    phone: phoneField
    billingAddressView: addressView

    Rectangle {
        anchors.fill: parent
        color: KTTheme.background
    }

    Flickable {
        id: flick
        objectName: "billingScroll"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: nextButton.top
        contentWidth: width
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
                id: ccNumField
                objectName: "cc_num"
                property int tag: 3
                property int returnKey: Qt.EnterKeyNext
                EnterKey.type: returnKey
                width: parent.width
                format: KTTextField.CcNumber
                inputMethodHints: Qt.ImhDigitsOnly | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
                placeholderText: root.texts.ccNumber
                onAccepted: root.textFieldShouldReturn(this)
            }
            Row {
                width: parent.width
                spacing: KTTheme.gap
                KTFormField {
                    id: ccExpField
                    objectName: "cc_exp"
                    property int tag: 4
                    property int returnKey: Qt.EnterKeyNext
                    EnterKey.type: returnKey
                    width: (parent.width - KTTheme.gap) / 2
                    format: KTTextField.CcExpiration
                    inputMethodHints: Qt.ImhDigitsOnly | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
                    placeholderText: root.texts.ccExpiration
                    onAccepted: root.textFieldShouldReturn(this)
                }
                KTFormField {
                    id: ccCvcField
                    objectName: "cc_cvc"
                    property int tag: 5
                    property int returnKey: root.cvcReturnKey
                    EnterKey.type: returnKey
                    width: (parent.width - KTTheme.gap) / 2
                    format: KTTextField.CcCvc
                    inputMethodHints: Qt.ImhDigitsOnly | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
                    placeholderText: root.texts.ccCvc
                    onAccepted: root.textFieldShouldReturn(this)
                }
            }
            KTActionButton {
                objectName: "billingSameButton"
                width: parent.width
                kind: KTActionButton.Link
                imageName: root.billingSameImage
                text: root.texts.billingSame
                onClicked: root._onBillingSamePress()
            }
            Column {
                id: addressView
                objectName: "billingAddressView"
                width: parent.width
                spacing: KTTheme.gap
                KTFormField {
                    id: streetField
                    objectName: "street"
                    property int tag: 6
                    property int returnKey: Qt.EnterKeyNext
                    EnterKey.type: returnKey
                    width: parent.width
                    placeholderText: root.texts.street
                    onAccepted: root.textFieldShouldReturn(this)
                }
                KTFormField {
                    id: street2Field
                    objectName: "street2"
                    property int tag: 7
                    property int returnKey: Qt.EnterKeyNext
                    EnterKey.type: returnKey
                    width: parent.width
                    placeholderText: root.texts.street2
                    onAccepted: root.textFieldShouldReturn(this)
                }
                KTFormField {
                    id: cityField
                    objectName: "city"
                    property int tag: 8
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
                        property int tag: 9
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
                        property int tag: 10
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
                    property int tag: 11
                    property int returnKey: Qt.EnterKeyDone
                    EnterKey.type: returnKey
                    width: parent.width
                    format: KTTextField.Phone
                    placeholderText: root.texts.phone
                    onAccepted: root.textFieldShouldReturn(this)
                }
            }
        }
    }
    KTActionButton {
        id: nextButton
        objectName: "nextButton"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: KTTheme.margin
        text: root.texts.next
        onClicked: root._onSecondaryNext()
    }
    KTSegue {
        identifier: "SegueToCheckoutDelivery"
        destination: "KTCheckoutDeliveryViewController"
        kind: KTSegue.Push
    }
}
