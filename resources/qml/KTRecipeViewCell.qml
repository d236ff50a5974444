import QtQuick
import Savorlane

// The small card of the library and the downloads, a delegate of the main screen's grid: the
// still (or the remote thumbnail in its place) above the recipe's name.
KTRecipeViewCell {
    id: card
    objectName: "recipeCard"
    imageView: picture
    thumbnailView: thumbnail
    width: GridView.view ? GridView.view.cellWidth : (KTTheme.tablet ? 320 : 150)
    height: GridView.view ? GridView.view.cellHeight : picture.height + name.height + 2 * KTTheme.gap
    activeFocusOnTab: true
    Accessible.role: Accessible.ListItem
    Accessible.name: card.nameText
    Accessible.onPressAction: card.activate()
    Keys.onReturnPressed: card.activate()
    Keys.onEnterPressed: card.activate()
    Keys.onSpacePressed: card.activate()

    Rectangle {
        anchors.fill: picture
        radius: KTTheme.radius
        color: KTTheme.pressedBackground
    }
    KTImageView {
        id: picture
        objectName: "recipeCardPicture"
        x: KTTheme.gap / 2
        y: KTTheme.gap / 2
        width: parent.width - KTTheme.gap
        height: width * 9 / 16
        // The card itself carries the name.
        Accessible.ignored: true

        KTImageView {
            id: thumbnail
            objectName: "recipeCardThumbnail"
            anchors.fill: parent
            visible: card.showsThumbnail
        }
    }
    KTText {
        id: name
        objectName: "recipeCardName"
        anchors.top: picture.bottom
        anchors.topMargin: KTTheme.gap / 2
        x: picture.x
        width: picture.width
        // The lines that fit the card: larger text elides sooner rather than run into the next.
        height: card.height - y
        leftPadding: card.nameInsets
        rightPadding: card.nameInsets
        textFormat: Text.PlainText
        maximumLineCount: 2
        elide: Text.ElideRight
        text: card.nameText
    }
}
