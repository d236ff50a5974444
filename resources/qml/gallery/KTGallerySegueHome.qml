import QtQuick
import Savorlane.Kit

// The gallery's first screen: a child embedded by "SegueToGalleryChild" and a button wired to
// the push segue "SegueToGalleryDetail".
KTBaseViewController {
    KTSegue {
        id: toDetail
        identifier: "SegueToGalleryDetail"
        destination: "KTGallerySegueDetail"
        kind: KTSegue.Push
    }

    Rectangle {
        anchors.fill: parent
        color: KTTheme.background
    }
    KTContainerView {
        objectName: "galleryContainer"
        x: 16; y: 16
        width: parent.width - 32
        height: 120
        segue: "SegueToGalleryChild"
        destination: "KTGallerySegueChild"
    }
    Rectangle {
        objectName: "galleryPushButton"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 156
        width: pushLabel.implicitWidth + 32
        height: 40
        radius: 20
        color: pushTap.pressed ? KTTheme.accentPressed : KTTheme.accent

        Text {
            id: pushLabel
            anchors.centerIn: parent
            text: qsTr("GALLERY_SEGUES_PUSH")
            color: KTTheme.textOnFill
            font.family: "Inter"
            font.weight: Font.Bold
            font.pixelSize: 14
        }
        TapHandler {
            id: pushTap
            onTapped: toDetail.trigger(parent)
        }
    }
}
