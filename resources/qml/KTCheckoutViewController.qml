import QtQuick
import Savorlane

// The checkout: a bar with the back action and the progress buttons, the step's title, the
// steps' own stack, and the order summary. A tablet shows the summary and the panels repeating
// the shipping and billing data in a column beside the steps; a phone shows the summary
// below them.
KTCheckoutViewController {
    id: root
    shippingPanel: KTTheme.tablet ? shippingPanelItem : null
    billingPanel: KTTheme.tablet ? billingPanelItem : null

    readonly property real sideWidth: KTTheme.tablet ? 340 : 0
    readonly property real summaryHeight: KTTheme.tablet ? 200 : 124

    Rectangle {
        anchors.fill: parent
        color: KTTheme.background
    }

    Rectangle {
        id: bar
        width: parent.width
        height: KTTheme.touchSize
        color: KTTheme.bar

        KTActionButton {
            objectName: "backButton"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            kind: KTActionButton.Link
            text: root.backTitle
            onClicked: root._onBackPress()
        }
        Row {
            anchors.right: parent.right
            anchors.rightMargin: KTTheme.gap
            anchors.verticalCenter: parent.verticalCenter
            Repeater {
                model: 3
                delegate: Item {
                    id: stepButton
                    required property int index
                    objectName: "stepButton" + index
                    width: KTTheme.touchSize
                    height: KTTheme.touchSize
                    Accessible.role: Accessible.Button
                    Accessible.name: stepNumber.text
                    KTIcon {
                        anchors.centerIn: parent
                        width: 32
                        height: 32
                        visible: root.stepImages[stepButton.index].length > 0
                        name: root.stepImages[stepButton.index]
                    }
                    KTText {
                        id: stepNumber
                        anchors.centerIn: parent
                        font: KTTheme.buttonFont
                        color: root.stepColors[stepButton.index]
                        text: stepButton.index + 1
                    }
                    TapHandler {
                        onTapped: {
                            if (stepButton.index === 0)
                                root._onShippingPress()
                            else if (stepButton.index === 1)
                                root._onBillingPress()
                        }
                    }
                }
            }
        }
    }

    KTText {
        id: titleLabel
        objectName: "titleLabel"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: KTTheme.margin
        textStyle: KTText.Title
        Accessible.role: Accessible.Heading
        text: root.title
    }

    KTContainerView {
        objectName: "stepsContainer"
        anchors.top: titleLabel.bottom
        anchors.topMargin: KTTheme.gap
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.rightMargin: root.sideWidth
        anchors.bottom: parent.bottom
        anchors.bottomMargin: KTTheme.tablet ? 0 : root.summaryHeight
        clip: true
        segue: "SegueToCheckoutNav"
        destination: "KTCheckoutNavController"
    }

    Rectangle {
        anchors.left: KTTheme.tablet ? undefined : parent.left
        anchors.right: parent.right
        anchors.rightMargin: KTTheme.tablet ? root.sideWidth : 0
        y: KTTheme.tablet ? bar.height : parent.height - root.summaryHeight
        width: KTTheme.tablet ? KTTheme.outlineWidth : parent.width
        height: KTTheme.tablet ? parent.height - bar.height : KTTheme.outlineWidth
        color: KTTheme.divider
    }

    Column {
        anchors.top: KTTheme.tablet ? bar.bottom : undefined
        anchors.bottom: KTTheme.tablet ? undefined : parent.bottom
        anchors.right: parent.right
        width: KTTheme.tablet ? root.sideWidth : parent.width
        spacing: KTTheme.margin

        KTContainerView {
            objectName: "summaryContainer"
            width: parent.width
            height: root.summaryHeight
            segue: "SegueToCheckoutSummary"
            destination: "KTCheckoutSummaryViewController"
        }
        Column {
            id: shippingPanelItem
            objectName: "shippingPanel"
            visible: KTTheme.tablet
            x: KTTheme.wideGap
            width: parent.width - 2 * KTTheme.wideGap
            KTText {
                textStyle: KTText.Section
                text: qsTr("CHECKOUT_SHIPPING_PANEL")
            }
            Repeater {
                model: root.shippingLines
                delegate: KTText {
                    required property string modelData
                    width: shippingPanelItem.width
                    textFormat: Text.PlainText
                    text: modelData
                }
            }
        }
        Column {
            id: billingPanelItem
            objectName: "billingPanel"
            visible: KTTheme.tablet
            x: KTTheme.wideGap
            width: parent.width - 2 * KTTheme.wideGap
            KTText {
                textStyle: KTText.Section
                text: qsTr("CHECKOUT_BILLING_PANEL")
            }
            Repeater {
                model: root.billingLines
                delegate: KTText {
                    required property string modelData
                    width: billingPanelItem.width
                    textFormat: Text.PlainText
                    text: modelData
                }
            }
        }
    }
}
