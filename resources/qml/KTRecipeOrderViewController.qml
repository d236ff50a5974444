import QtQuick
import Savorlane

// Where an order starts, below the recipe's detail: the times and servings in a row, the price
// per person, then the kit's ingredients and the pantry options (side by side on a tablet),
// the checkout button and the support and social links.
KTRecipeOrderViewController {
    id: root

    infoView: info
    ingredientsTable: table

    readonly property real columnWidth: KTTheme.tablet ? (width - 3 * KTTheme.margin) / 2 : width - 2 * KTTheme.margin
    implicitHeight: Math.max(ingredientsColumn.y + ingredientsColumn.height, optionsColumn.y + optionsColumn.height) + KTTheme.margin

    KTSegue {
        identifier: "SegueToCheckout"
        destination: "KTCheckoutViewController"
        kind: KTSegue.Push
    }

    Rectangle {
        anchors.fill: parent
        color: KTTheme.background
    }

    KTHorizUIView {
        id: info
        objectName: "infoView"
        x: KTTheme.margin
        y: KTTheme.gap
        width: parent.width - 2 * KTTheme.margin
        height: childrenRect.height

        KTText {
            objectName: "prepTime"
            horizontalAlignment: Text.AlignHCenter
            textStyle: KTText.Caption
            textFormat: Text.PlainText
            wrapMode: Text.NoWrap
            text: root.prepTime
        }
        KTText {
            objectName: "totalTime"
            horizontalAlignment: Text.AlignHCenter
            textStyle: KTText.Caption
            textFormat: Text.PlainText
            wrapMode: Text.NoWrap
            text: root.totalTime
        }
        KTText {
            objectName: "servingSize"
            horizontalAlignment: Text.AlignHCenter
            textStyle: KTText.Caption
            textFormat: Text.PlainText
            wrapMode: Text.NoWrap
            text: root.servingSize
        }
    }

    KTText {
        id: price
        objectName: "totalPrice"
        x: KTTheme.margin
        anchors.top: info.bottom
        anchors.topMargin: KTTheme.gap
        width: parent.width - 2 * KTTheme.margin
        horizontalAlignment: Text.AlignHCenter
        textStyle: KTText.Title
        textFormat: Text.PlainText
        text: root.totalPrice
    }

    Column {
        id: ingredientsColumn
        x: KTTheme.margin
        anchors.top: price.bottom
        anchors.topMargin: KTTheme.gap
        width: root.columnWidth

        KTText {
            width: parent.width
            textStyle: KTText.Section
            text: qsTr("ORDER_INGREDIENTS")
            Accessible.role: Accessible.Heading
        }
        ListView {
            id: list
            objectName: "ingredientsList"
            width: parent.width
            height: contentHeight
            interactive: false
            reuseItems: true
            model: table.model
            header: Item { width: 1; height: table.heightForHeaderInSection(0) }
            footer: Item { width: 1; height: table.heightForFooterInSection(0) }
            delegate: KTIngredientCell {
                id: cell
                width: ListView.view.width
                height: root.rowHeight
                Accessible.role: Accessible.ListItem
                Accessible.name: cell.label

                KTText {
                    objectName: "ingredientLine"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    // Ingredient lines come from the server: never read as markup.
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    wrapMode: Text.NoWrap
                    text: cell.label
                }
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: KTTheme.outlineWidth
                    color: KTTheme.divider
                }
            }
        }
    }

    Column {
        id: optionsColumn
        x: KTTheme.tablet ? ingredientsColumn.x + ingredientsColumn.width + KTTheme.margin : KTTheme.margin
        y: KTTheme.tablet ? ingredientsColumn.y : ingredientsColumn.y + ingredientsColumn.height + KTTheme.gap
        width: root.columnWidth
        spacing: KTTheme.gap

        KTText {
            width: parent.width
            textStyle: KTText.Section
            visible: root.pantryCount > 0
            text: qsTr("ORDER_PANTRY")
            Accessible.role: Accessible.Heading
        }
        KTContainerView {
            objectName: "pantryView"
            segue: "SegueToCheckoutPantry"
            destination: "KTCheckoutPantryViewController"
            width: parent.width
            height: root.pantryCount * root.rowHeight
        }
        KTActionButton {
            objectName: "checkoutButton"
            width: parent.width
            text: qsTr("ORDER_CHECKOUT")
            onClicked: root._onCheckoutPress(this)
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: KTTheme.gap

            KTActionButton {
                objectName: "supportButton"
                kind: KTActionButton.Link
                text: qsTr("ORDER_SUPPORT")
                onClicked: root._onSupportPress()
            }
            KTActionButton {
                objectName: "socialButton"
                kind: KTActionButton.Link
                text: qsTr("ORDER_SOCIAL")
                onClicked: root._onSocialPress()
            }
        }
    }

    KTTableView {
        id: table
        objectName: "ingredientsTable"
        view: list
    }
}
