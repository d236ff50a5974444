import QtQuick
import Savorlane

// The order summary: the order line with what it includes and its price, the promotion
// button with the discount, and the total.
KTCheckoutSummaryViewController {
    id: root

    Rectangle {
        anchors.fill: parent
        color: KTTheme.bar
    }

    Column {
        anchors.fill: parent
        anchors.margins: KTTheme.tablet ? KTTheme.wideGap : KTTheme.gap
        spacing: KTTheme.tablet ? KTTheme.gap : 0

        KTText {
            visible: KTTheme.tablet
            textStyle: KTText.Section
            text: root.texts.heading
        }
        Item {
            width: parent.width
            height: lineLabel.implicitHeight
            KTText {
                id: lineLabel
                objectName: "lineItemLabel"
                anchors.left: parent.left
                anchors.right: linePrice.left
                textFormat: Text.PlainText
                text: root.lineItemLabel
            }
            KTText {
                id: linePrice
                objectName: "lineItemPrice"
                anchors.right: parent.right
                textStyle: KTText.Caption
                text: root.lineItemPrice
            }
        }
        KTText {
            objectName: "lineItemDetails"
            width: parent.width
            textStyle: KTText.Caption
            textFormat: Text.PlainText
            maximumLineCount: KTTheme.tablet ? 4 : 1
            elide: Text.ElideRight
            text: root.lineItemDetails
        }
        Item {
            width: parent.width
            height: promoButton.height
            KTActionButton {
                id: promoButton
                objectName: "promoButton"
                anchors.left: parent.left
                kind: KTActionButton.Link
                text: root.discountButtonTitle
                onClicked: root._onPromoPress()
            }
            KTText {
                objectName: "discountLabel"
                anchors.right: parent.right
                anchors.verticalCenter: promoButton.verticalCenter
                textStyle: KTText.Caption
                text: root.discountLabel
            }
        }
        Item {
            width: parent.width
            height: totalLabel.implicitHeight
            KTText {
                id: totalLabel
                anchors.left: parent.left
                font: KTTheme.buttonFont
                text: root.texts.total
            }
            KTText {
                objectName: "totalPrice"
                anchors.right: parent.right
                font: KTTheme.buttonFont
                text: root.totalPrice
            }
        }
    }
}
