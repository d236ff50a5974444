import QtQuick
import Savorlane

Item {
    objectName: "tabletLayout"
    property list<Item> viewsToMakeBold: [title, button]
    property list<Item> viewsToMakeBlack: [plate, badge]
    property list<Item> viewsToMakeBook: [caption]

    Rectangle {
        id: plate
        objectName: "plate"
        anchors.fill: parent
        color: "#eef3fa"
    }
    Text {
        id: title
        objectName: "title"
        x: 12; y: 8
        text: "Tablet layout"
        color: "#3181da"
        font.pixelSize: 28
    }
    Text {
        id: badge
        objectName: "badge"
        x: 12; y: 38
        text: "NEW"
        font.pixelSize: 12
    }
    KTLabel {
        id: caption
        objectName: "caption"
        x: 12; y: 58
        width: parent.width - 24; height: 24
        text: "Book face, 14"
        color: "#657283"
        font.pixelSize: 14
    }
    KTButton {
        id: button
        objectName: "button"
        x: 12; y: 86
        width: 120; height: 28
        title: "Bold button"
        titleColor: "#3181da"
        borderColor: "#3181da"
        borderWidth: 1
        font.pixelSize: 13
    }
}
