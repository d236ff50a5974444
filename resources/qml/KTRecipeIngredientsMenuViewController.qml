import QtQuick
import Savorlane

// The class player's ingredients panel: the recipe's ingredients text over the panel, a button
// that shares it by e-mail, and the handle strip standing on its side at the right edge.
KTRecipeIngredientsMenuViewController {
    id: root
    handle: ingredientsHandle

    readonly property int handleWidth: 34

    Rectangle {
        anchors.fill: parent
        color: KTTheme.background
    }
    // A press on the panel is the panel's: it must not reach the player's pages beneath.
    MouseArea {
        anchors.fill: parent
    }
    KTText {
        id: title
        x: KTTheme.margin
        y: KTTheme.margin
        width: parent.width - root.handleWidth - 2 * KTTheme.margin
        textStyle: KTText.Title
        Accessible.role: Accessible.Heading
        text: qsTr("INGREDIENTS_TITLE")
    }
    Flickable {
        id: page
        x: KTTheme.margin
        anchors.top: title.bottom
        anchors.topMargin: KTTheme.gap
        anchors.bottom: share.top
        anchors.bottomMargin: KTTheme.gap
        width: title.width
        clip: true
        contentWidth: width
        contentHeight: ingredients.implicitHeight
        boundsBehavior: Flickable.StopAtBounds

        KTText {
            id: ingredients
            objectName: "ingredientsText"
            width: page.width
            // The ingredients come from the server: never read as markup.
            textFormat: Text.PlainText
            text: root.ingredientsText
        }
    }
    KTActionButton {
        id: share
        objectName: "emailButton"
        x: KTTheme.margin
        width: Math.min(implicitWidth, title.width)
        anchors.bottom: parent.bottom
        anchors.bottomMargin: KTTheme.margin
        kind: KTActionButton.Secondary
        imageName: "share"
        text: qsTr("INGREDIENTS_EMAIL")
        onClicked: root.emailButtonPressed()
    }
    Rectangle {
        x: parent.width - root.handleWidth - KTTheme.outlineWidth
        width: KTTheme.outlineWidth
        height: parent.height
        color: KTTheme.divider
    }
    // Laid out lengthwise and turned a quarter anticlockwise by the panel, so it fills the strip.
    KTMenuHandle {
        id: ingredientsHandle
        objectName: "ingredientsHandle"
        width: Math.max(120, handleTitle.implicitWidth + 2 * KTTheme.gap)
        height: root.handleWidth
        x: root.width - root.handleWidth / 2 - width / 2
        y: root.height / 2 - height / 2
        Accessible.role: Accessible.Button
        Accessible.name: handleTitle.text
        Accessible.onPressAction: ingredientsHandle.activate()
        Rectangle {
            anchors.fill: parent
            radius: KTTheme.radius
            color: KTTheme.accent
        }
        KTText {
            id: handleTitle
            anchors.centerIn: parent
            textStyle: KTText.Section
            onFill: true
            text: qsTr("INGREDIENTS_HANDLE")
        }
    }
}
