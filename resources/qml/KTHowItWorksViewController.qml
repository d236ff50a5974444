import QtQuick
import QtMultimedia
import Savorlane

KTHowItWorksViewController {
    id: root
    videoOutput: video

    Rectangle {
        anchors.fill: parent
        color: KTTheme.accent
    }

    KTText {
        id: heading
        anchors.top: parent.top
        anchors.topMargin: KTTheme.margin + KTTheme.gap
        anchors.horizontalCenter: parent.horizontalCenter
        textStyle: KTText.Title
        onFill: true
        text: root.titleText
    }

    Rectangle {
        objectName: "videoFrame"
        anchors.centerIn: parent
        width: parent.width - 2 * KTTheme.margin
        height: width * 9 / 16
        color: KTTheme.videoBackdrop

        VideoOutput {
            id: video
            objectName: "videoOutput"
            anchors.fill: parent
        }
    }
}
