import QtQuick
import Savorlane.Kit

Window {
    id: window
    title: qsTr("APP_NAME")
    color: KTTheme.background
    visible: true

    KTMainNavController {
        objectName: "rootViewController"
        anchors.fill: parent
        initialScreen: "KTOnboardingViewController"
    }
}
