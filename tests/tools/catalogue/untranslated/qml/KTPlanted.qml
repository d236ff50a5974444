import QtQuick

Column {
    Text { text: qsTr("TITLE") }
    Text { text: qsTr("BLANK") }
    Text { text: qsTr("GONE") }
    Text { text: qsTr("DONE") }
    Text { text: qsTranslate("Savorlane", "PENDING") }
    Text { text: "Written here" }
    Text { text: qsTr(someKey) }
    Text { text: "42" }
}
