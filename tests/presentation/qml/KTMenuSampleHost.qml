import QtQuick
import Savorlane

// A host screen with a panel at each edge, as the main screen holds its menu and queue, and an
// area under everything that counts the presses reaching it.
KTBaseViewController {
    id: host
    property int pressesBeneath: 0

    MouseArea {
        anchors.fill: parent
        onPressed: host.pressesBeneath += 1
    }
    Item {
        objectName: "leftContainer"
        x: -320
        width: 270
        height: parent.height
        KTMenuViewController {
            objectName: "leftPanel"
            anchors.fill: parent
            Rectangle {
                anchors.fill: parent
                color: "#f7f7f7"
            }
        }
    }
    // The main menu's handle is a button of the host, not part of the panel.
    KTMenuHandle {
        objectName: "leftHandle"
        y: 200
        width: 34
        height: 80
    }
    Item {
        objectName: "rightContainer"
        x: parent.width - 34
        width: 270
        height: parent.height
        KTMenuViewController {
            objectName: "rightPanel"
            anchors.fill: parent
            Rectangle {
                anchors.fill: parent
                color: "#e4e7eb"
            }
        }
        KTMenuHandle {
            objectName: "rightHandle"
            y: 200
            width: 34
            height: 80
        }
    }
}
