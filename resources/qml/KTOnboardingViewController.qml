import QtQuick
import Savorlane

KTOnboardingViewController {
    id: root

    Rectangle {
        anchors.fill: parent
        color: KTTheme.accent
    }

    Column {
        anchors.centerIn: parent
        width: parent.width - 2 * KTTheme.margin
        spacing: KTTheme.wideGap + KTTheme.gap

        KTText {
            width: parent.width
            text: qsTr("APP_NAME")
            font: KTTheme.displayFont
            onFill: true
            horizontalAlignment: Text.AlignHCenter
        }
        KTText {
            width: parent.width
            text: qsTr("ONBOARDING_TAGLINE")
            onFill: true
            horizontalAlignment: Text.AlignHCenter
        }
        KTActionButton {
            objectName: "getStartedButton"
            anchors.horizontalCenter: parent.horizontalCenter
            kind: KTActionButton.Secondary
            text: qsTr("ONBOARDING_GET_STARTED")
            onClicked: root._onGetStartedPress()
        }
    }
}
