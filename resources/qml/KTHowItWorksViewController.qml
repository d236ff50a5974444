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

    Text {
        id: heading
        anchors.top: parent.top
        anchors.topMargin: 24
        anchors.horizontalCenter: parent.horizontalCenter
        text: root.titleText
        color: KTTheme.textOnFill
        font.family: "Inter"
        font.weight: Font.Bold
        font.pixelSize: 24
    }

    Rectangle {
        objectName: "videoFrame"
        anchors.centerIn: parent
        width: parent.width - 32
        height: width * 9 / 16
        color: KTTheme.videoBackdrop

        VideoOutput {
            id: video
            objectName: "videoOutput"
            anchors.fill: parent
        }
    }
}
