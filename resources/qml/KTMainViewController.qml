import QtQuick
import Savorlane

KTMainViewController {
    id: root

    Rectangle {
        anchors.fill: parent
        color: KTTheme.background
    }

    Column {
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 12

        Text {
            width: parent.width
            text: "This week's classes"
            color: KTTheme.accent
            font.family: "Inter"
            font.weight: Font.Bold
            font.pixelSize: 24
            horizontalAlignment: Text.AlignHCenter
        }
        Text {
            objectName: "refreshedLabel"
            width: parent.width
            text: root.refreshedText
            color: KTTheme.muted
            font.family: "Inter"
            font.pixelSize: 14
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8

            Repeater {
                model: [
                    { name: "howItWorksButton", label: "How it works" },
                    { name: "termsButton", label: "Terms" },
                    { name: "settingsButton", label: "Settings" }
                ]
                delegate: Rectangle {
                    objectName: modelData.name
                    width: label.implicitWidth + 20
                    height: 32
                    radius: 4
                    border.color: KTTheme.accent

                    Text {
                        id: label
                        anchors.centerIn: parent
                        text: modelData.label
                        color: KTTheme.accent
                        font.family: "Inter"
                        font.pixelSize: 13
                    }
                    TapHandler {
                        onTapped: {
                            if (index === 0)
                                root._onHowItWorksPress()
                            else if (index === 1)
                                root._onTermsPress()
                            else
                                root._onSettingsPress(parent)
                        }
                    }
                }
            }
        }
    }
}
