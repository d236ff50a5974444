import QtQuick
import Savorlane

// One recipe over the main screen's lists: a page that scrolls as a whole, with the picture at
// its resting place (the screen moves and fades it), a bar with the name, the share button and
// the class control below it, then the order area. The hype movie is placed inside the picture.
KTRecipeDetailViewController {
    id: root

    scrollView: pageTable
    imageView: picture
    videoView: videoBackdrop
    scrollBackground: pageBackground
    titlebarView: titlebar
    ownBackButton: ownBack
    shareButton: share
    contentView: content

    KTSegue {
        identifier: "SegueToCheckoutPantry"
        destination: "KTCheckoutPantryViewController"
        kind: KTSegue.Push
    }

    Rectangle {
        id: pageBackground
        objectName: "scrollBackground"
        anchors.fill: parent
        color: KTTheme.background
        opacity: 0
    }

    Flickable {
        id: page
        objectName: "scrollView"
        anchors.fill: parent
        clip: true
        contentWidth: width
        contentHeight: Math.max(root.contentHeight, height)
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.DragOverBounds

        Rectangle {
            id: videoBackdrop
            objectName: "videoView"
            y: root.restingFrame.y
            width: page.width
            height: root.restingFrame.height
            color: KTTheme.background
            opacity: 0
        }
        KTImageView {
            id: picture
            objectName: "picture"
            clip: true
            cropToFill: true
            Accessible.role: Accessible.Button
            Accessible.name: root.recipeTitle
            Accessible.description: qsTr("DETAIL_MOVIE")
            Accessible.onPressAction: root._onMoviePress()

            TapHandler {
                onTapped: root._onMoviePress()
            }
        }
        KTActionButton {
            id: ownBack
            objectName: "detailBackButton"
            x: root.restingFrame.x + KTTheme.gap
            y: root.restingFrame.y + KTTheme.gap
            kind: KTActionButton.Secondary
            imageName: "chevron_left"
            Accessible.name: qsTr("DETAIL_BACK")
            onClicked: root._onBackPress()
        }

        Rectangle {
            id: titlebar
            objectName: "titlebar"
            x: root.restingFrame.x
            y: root.restingFrame.y + root.restingFrame.height
            width: root.restingFrame.width
            height: titleColumn.height + 2 * KTTheme.gap
            color: KTTheme.background
            visible: !root.promo

            Column {
                id: titleColumn
                x: KTTheme.margin
                y: KTTheme.gap
                width: parent.width - 2 * KTTheme.margin
                spacing: KTTheme.gap

                Row {
                    width: parent.width
                    spacing: KTTheme.gap

                    KTText {
                        objectName: "recipeTitle"
                        width: parent.width - (share.visible ? share.width + parent.spacing : 0)
                        anchors.verticalCenter: parent.verticalCenter
                        textStyle: KTText.Title
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        text: root.recipeTitle
                    }
                    KTActionButton {
                        id: share
                        objectName: "shareButton"
                        anchors.verticalCenter: parent.verticalCenter
                        kind: KTActionButton.Link
                        imageName: "share"
                        visible: !root.shareHidden
                        Accessible.name: qsTr("DETAIL_SHARE")
                        onClicked: root._onSharePress()
                    }
                }
                KTActionButton {
                    objectName: "downloadClassButton"
                    width: Math.min(implicitWidth, parent.width)
                    visible: !root.classAvailable
                    imageName: "download"
                    text: qsTr("DETAIL_DOWNLOAD")
                    onClicked: root._onDownloadPress()
                }
                // Playing from the start, and beside it continuing where the class was left.
                Flow {
                    width: parent.width
                    spacing: KTTheme.gap
                    visible: root.classAvailable

                    KTActionButton {
                        objectName: "playClassButton"
                        width: Math.min(implicitWidth, parent.width)
                        imageName: "play"
                        text: qsTr("DETAIL_PLAY")
                        onClicked: root._onPlayPress()
                    }
                    KTActionButton {
                        objectName: "continueClassButton"
                        width: Math.min(implicitWidth, parent.width)
                        visible: root.resumeStepNumber > 0
                        kind: KTActionButton.Secondary
                        text: qsTr("DETAIL_CONTINUE").arg(root.resumeStepNumber)
                        Accessible.role: Accessible.Button
                        Accessible.name: text
                        onClicked: root._onContinuePress()
                    }
                }
                KTActionButton {
                    objectName: "orderButton"
                    width: Math.min(implicitWidth, parent.width)
                    visible: root.purchasable
                    kind: KTActionButton.Secondary
                    text: qsTr("DETAIL_ORDER")
                    onClicked: root._onOrderPress()
                }
            }
        }

        // The order area: the order screen's place, shown for recipes that can be ordered.
        Item {
            id: content
            objectName: "contentView"
            x: root.restingFrame.x
            y: titlebar.y + titlebar.height
            width: root.restingFrame.width
            height: Math.max(KTTheme.tablet ? 420 : 360, root.orderHeight)

            KTContainerView {
                objectName: "orderView"
                segue: "SegueToOrder"
                destination: "KTRecipeOrderViewController"
                anchors.fill: parent
                visible: root.purchasable
            }
        }
    }

    KTTableView {
        id: pageTable
        objectName: "pageTable"
        view: page
    }
}
