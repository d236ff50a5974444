import QtQuick
import Savorlane.Kit

// Segues in the kit's gallery: a stack of its own whose first screen embeds a child screen in
// a container and pushes a detail screen from a button; the bar's button pops back to it.
Item {
    id: gallery
    implicitWidth: 320
    implicitHeight: 480

    Rectangle {
        id: bar
        width: parent.width
        height: 44
        color: KTTheme.bar

        Text {
            objectName: "galleryTitle"
            anchors.centerIn: parent
            text: qsTr("GALLERY_SEGUES_TITLE")
            color: KTTheme.bodyText
            font.family: "Inter"
            font.weight: Font.Bold
            font.pixelSize: 16
        }
        Text {
            objectName: "galleryBack"
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            visible: stack.topScreenName !== "KTGallerySegueHome"
            text: qsTr("GALLERY_SEGUES_BACK")
            color: KTTheme.accent
            font.family: "Inter"
            font.pixelSize: 15
            TapHandler { onTapped: stack.popToRootViewController(true) }
        }
    }
    KTMainNavController {
        id: stack
        objectName: "galleryStack"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        initialScreen: "KTGallerySegueHome"
    }
}
