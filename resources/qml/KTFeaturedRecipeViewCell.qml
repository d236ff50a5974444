import QtQuick
import Savorlane

// The large card of the weekly menus, a delegate of the main screen's featured list: the
// still fills a 16:9 picture (the card's video is placed inside it), with a soft shadow while
// the card is the selected one.
KTFeaturedRecipeViewCell {
    id: card
    objectName: "featuredCard"
    imageView: picture
    width: KTTheme.tablet ? 640 : 249
    height: ListView.view ? ListView.view.height : width * 9 / 16 + 2 * KTTheme.gap
    z: active ? 1 : 0
    activeFocusOnTab: true
    Accessible.role: Accessible.ListItem
    Accessible.name: card.recipeName
    Accessible.onPressAction: card.activate()
    Keys.onReturnPressed: card.activate()
    Keys.onEnterPressed: card.activate()
    Keys.onSpacePressed: card.activate()

    ListView.onPooled: card.didEnterReusePool()
    ListView.onReused: card.didLeaveReusePool()

    Rectangle {
        objectName: "featuredCardShadow"
        visible: card.active
        x: picture.x + KTTheme.gap / 2
        y: picture.y + KTTheme.gap / 2
        width: picture.width
        height: picture.height
        radius: KTTheme.radius
        color: KTTheme.dimmed
    }
    Rectangle {
        anchors.fill: picture
        radius: KTTheme.radius
        color: KTTheme.pressedBackground
    }
    KTImageView {
        id: picture
        objectName: "featuredCardPicture"
        x: KTTheme.gap
        width: parent.width - 2 * KTTheme.gap
        height: width * 9 / 16
        anchors.verticalCenter: parent.verticalCenter
        clip: true
        // The card itself carries the name.
        Accessible.ignored: true
    }
}
