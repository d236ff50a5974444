import QtQuick
import Savorlane

// The home screen: a bar with the menu handle and the search button, then either the weekly
// menu's large cards or the library's and downloads' grid, and in front of them the side
// panels' containers and the detail container. Before the catalogue is on the device, a panel
// says why the lists are empty and offers to load it.
KTMainViewController {
    id: root

    featuredScroller: featuredTable
    recipesScroller: recipesTable
    backButton: backButton
    menuButton: menuHandle
    mainMenuView: mainMenuContainer
    queueMenuView: queueMenuContainer
    recipeDetailView: detailContainer

    readonly property bool listsShown: root.catalogueState === KTMainViewController.Ready
    readonly property int barHeight: KTTheme.touchSize + KTTheme.gap

    onModeChanged: if (root.searchViewVisible) searchLoader.active = true
    onSearchFocusRequested: if (searchLoader.item) searchLoader.item.forceActiveFocus()

    KTSegue {
        identifier: "SegueToClass"
        destination: "KTRecipeClassViewController"
        kind: KTSegue.Push
    }

    Rectangle {
        anchors.fill: parent
        color: KTTheme.background
    }

    Rectangle {
        id: bar
        objectName: "mainBar"
        width: parent.width
        height: root.barHeight
        color: KTTheme.bar

        KTMenuHandle {
            id: menuHandle
            objectName: "menuButton"
            x: KTTheme.gap
            width: KTTheme.touchSize
            height: KTTheme.touchSize
            anchors.verticalCenter: parent.verticalCenter
            visible: !root.detailViewShowing
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("MAIN_MENU")
            Accessible.onPressAction: menuHandle.activate()
            KTIcon {
                anchors.centerIn: parent
                name: "menu"
            }
        }
        KTActionButton {
            id: backButton
            objectName: "backButton"
            x: KTTheme.gap
            anchors.verticalCenter: parent.verticalCenter
            kind: KTActionButton.Link
            imageName: "chevron_left"
            visible: root.detailViewShowing
            Accessible.name: qsTr("MAIN_BACK")
            // Its press is the detail screen's, handed over when the detail is embedded.
        }
        KTActionButton {
            objectName: "searchButton"
            anchors.right: parent.right
            anchors.rightMargin: KTTheme.gap
            anchors.verticalCenter: parent.verticalCenter
            kind: KTActionButton.Link
            imageName: "search"
            visible: root.listsShown && !root.detailViewShowing
            Accessible.name: qsTr("MAIN_SEARCH")
            onClicked: root._onSearchButtonPress()
        }
    }

    Item {
        id: featuredSection
        objectName: "featuredSection"
        y: bar.height
        width: parent.width
        height: parent.height - bar.height
        visible: root.listsShown && root.mode === KTMainViewController.Featured

        KTText {
            id: featuredTitle
            objectName: "featuredTitle"
            x: KTTheme.margin
            y: KTTheme.wideGap
            width: parent.width - 2 * KTTheme.margin
            textStyle: KTText.Title
            textFormat: Text.PlainText
            wrapMode: Text.NoWrap
            elide: Text.ElideRight
            text: root.featuredTitle
        }
        ListView {
            id: featuredList
            objectName: "featuredList"
            // Room for the selected card's enlarged picture above and below.
            y: featuredTitle.y + featuredTitle.height
               + Math.max(KTTheme.wideGap, (parent.height - featuredTitle.y - featuredTitle.height - height) / 2)
            width: parent.width
            height: root.featuredCardWidth * 9 / 16 * 1.2 + 2 * KTTheme.wideGap
            orientation: ListView.Horizontal
            reuseItems: true
            boundsBehavior: Flickable.StopAtBounds
            model: featuredTable.model
            header: Item { width: root.featuredInset; height: 1 }
            footer: Item { width: root.featuredInset; height: 1 }
            delegate: Qt.createComponent("KTFeaturedRecipeViewCell.qml")
        }
    }

    Item {
        id: recipesSection
        objectName: "recipesSection"
        y: bar.height
        width: parent.width
        height: parent.height - bar.height
        visible: root.listsShown && root.mode !== KTMainViewController.Featured

        KTText {
            id: recipesTitle
            objectName: "recipesTitle"
            x: KTTheme.margin
            y: KTTheme.gap
            width: parent.width - 2 * KTTheme.margin
            textStyle: KTText.Title
            wrapMode: Text.NoWrap
            elide: Text.ElideRight
            text: root.recipesTitle
        }
        Rectangle {
            id: searchView
            objectName: "searchView"
            anchors.top: recipesTitle.bottom
            anchors.topMargin: KTTheme.gap
            x: KTTheme.margin
            width: parent.width - 2 * KTTheme.margin
            height: root.searchViewVisible ? KTTheme.touchSize : 0
            visible: root.searchViewVisible
            radius: KTTheme.radius
            color: KTTheme.background
            border.width: KTTheme.outlineWidth
            border.color: KTTheme.fieldBorder

            KTIcon {
                id: searchIcon
                x: KTTheme.gap
                anchors.verticalCenter: parent.verticalCenter
                name: "search"
            }
            Loader {
                id: searchLoader
                anchors.left: searchIcon.right
                anchors.leftMargin: KTTheme.gap
                anchors.right: clearButton.left
                anchors.verticalCenter: parent.verticalCenter
                active: false
                source: Qt.resolvedUrl("KTMainSearchField.qml")
                onLoaded: root.searchBox = item
            }
            KTActionButton {
                id: clearButton
                objectName: "searchClearButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                kind: KTActionButton.Link
                imageName: "close"
                Accessible.name: qsTr("MAIN_CLEAR_SEARCH")
                onClicked: root._onSearchClearPress(true)
            }
        }
        GridView {
            id: recipesGrid
            objectName: "recipesGrid"
            anchors.top: searchView.bottom
            anchors.topMargin: KTTheme.gap
            x: KTTheme.margin / 2
            width: parent.width - KTTheme.margin
            height: 3 * cellHeight
            flow: GridView.FlowTopToBottom
            reuseItems: true
            boundsBehavior: Flickable.StopAtBounds
            cellWidth: root.recipeItemSize.width
            cellHeight: root.recipeItemSize.height
            model: recipesTable.model
            delegate: Qt.createComponent("KTRecipeViewCell.qml")
        }
        Column {
            objectName: "gridEmpty"
            anchors.centerIn: recipesGrid
            width: parent.width - 2 * KTTheme.margin
            spacing: KTTheme.gap
            visible: root.gridEmptyText.length > 0

            KTText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                textStyle: KTText.Secondary
                text: root.gridEmptyText
            }
            KTActionButton {
                anchors.horizontalCenter: parent.horizontalCenter
                kind: KTActionButton.Link
                visible: root.mode === KTMainViewController.Downloads
                text: qsTr("MAIN_OPEN_LIBRARY")
                onClicked: root._onSearchButtonPress()
            }
        }
    }

    Column {
        id: statePanel
        objectName: "catalogueState"
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * KTTheme.margin, 420)
        spacing: KTTheme.wideGap
        visible: !root.listsShown

        // Indeterminate: a ring of accent dots, fading round the circle, turning in steps.
        Item {
            id: syncProgress
            objectName: "syncProgress"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 2 * KTTheme.iconSize
            height: 2 * KTTheme.iconSize
            visible: root.catalogueState === KTMainViewController.Syncing
            Accessible.role: Accessible.ProgressBar
            Accessible.name: root.stateTitle

            Repeater {
                model: 8
                Rectangle {
                    required property int index
                    readonly property real angle: index * Math.PI / 4
                    width: syncProgress.width / 5
                    height: width
                    radius: width / 2
                    color: KTTheme.accent
                    opacity: 0.2 + 0.8 * index / 7
                    x: (syncProgress.width - width) / 2 + (syncProgress.width - width) / 2 * Math.sin(angle)
                    y: (syncProgress.height - height) / 2 - (syncProgress.height - height) / 2 * Math.cos(angle)
                }
            }
            RotationAnimator on rotation {
                running: syncProgress.visible
                from: 0
                to: 360
                duration: 1200
                loops: Animation.Infinite
            }
        }
        KTText {
            objectName: "stateTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            textStyle: KTText.Title
            text: root.stateTitle
        }
        KTText {
            objectName: "stateMessage"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            textStyle: KTText.Secondary
            text: root.stateMessage
        }
        KTActionButton {
            objectName: "tryAgainButton"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.catalogueState !== KTMainViewController.Syncing
            text: qsTr("MAIN_TRY_AGAIN")
            onClicked: root._onTryAgainPress()
        }
    }

    KTTableView {
        id: featuredTable
        objectName: "featuredTable"
        view: featuredList
    }
    KTTableView {
        id: recipesTable
        objectName: "recipesTable"
        view: recipesGrid
    }

    // The running step timers along the foot, loaded only once a timer runs.
    Loader {
        objectName: "stepTimersPlace"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: KTTheme.gap
        active: root.stepTimersRunning
        source: "KTStepTimersStrip.qml"
    }

    // The detail screen's place (its embed "SegueToDetails"), in front of the lists while a
    // recipe is open.
    KTContainerView {
        id: detailContainer
        objectName: "recipeDetailView"
        segue: "SegueToDetails"
        destination: "KTRecipeDetailViewController"
        y: bar.height
        width: parent.width
        height: parent.height - bar.height
        visible: root.detailViewShowing
    }
    // The side panels: the main menu pushed out to the left, the download queue with only its
    // handle's strip inside the right edge while classes are queued.
    KTContainerView {
        id: queueMenuContainer
        objectName: "queueMenuView"
        segue: "SegueToQueueMenu"
        destination: "KTQueueMenuViewController"
        x: parent.width - root.queueHandleWidth
        y: bar.height
        width: KTTheme.tablet ? 380 : 290
        height: parent.height - bar.height
        visible: root.queueMenuVisible
    }
    KTContainerView {
        id: mainMenuContainer
        objectName: "mainMenuView"
        segue: "SegueToMainMenu"
        destination: "KTMainMenuViewController"
        x: -width
        y: bar.height
        width: KTTheme.tablet ? 320 : 270
        height: parent.height - bar.height
    }
}
