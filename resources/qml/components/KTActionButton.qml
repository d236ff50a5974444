import QtQuick
import Savorlane.Kit

// The one button of the screens: filled with the accent (Primary), an accent outline
// (Secondary) or accent text alone (Link), with an optional image before its title. At least
// 44 by 44 points, pressed with the mouse, Space, Enter or Return. Its title item is named
// after the button with "Label" added, so tests can read it.
// Built on QtQuick alone: the launch screens show it, and Qt Quick Templates would load the
// controls' plugin before the first frame.
FocusScope {
    id: control

    enum Kind { Primary, Secondary, Link }
    property int kind: KTActionButton.Primary
    property string text
    property font font: KTTheme.buttonFont
    // An image of KTTheme.image, by the screens' name for it; none when empty.
    property string imageName
    readonly property bool pressed: tap.pressed
    readonly property alias background: frame
    readonly property real horizontalPadding: kind === KTActionButton.Link || text.length === 0 ? KTTheme.gap : KTTheme.wideGap
    readonly property real availableWidth: Math.max(0, width - 2 * horizontalPadding)

    signal clicked()

    // A disabled button turns the muted grey: its fill when it has one, else its title.
    readonly property color inkColor: kind === KTActionButton.Primary ? KTTheme.textOnFill
        : enabled ? KTTheme.accent : KTTheme.muted

    implicitWidth: Math.max(KTTheme.touchSize, content.implicitWidth + 2 * horizontalPadding)
    implicitHeight: Math.max(KTTheme.touchSize, content.implicitHeight)
    activeFocusOnTab: true
    opacity: kind === KTActionButton.Link && pressed ? 0.6 : 1

    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: control.clicked()
    Keys.onSpacePressed: control.clicked()
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: KTTheme.radius
        color: control.kind === KTActionButton.Primary
               ? (!control.enabled ? KTTheme.muted : control.pressed ? KTTheme.accentPressed : KTTheme.accent)
               : control.kind === KTActionButton.Secondary && control.pressed ? KTTheme.pressedBackground
               : control.kind === KTActionButton.Secondary ? KTTheme.background
               : "transparent"
        border.width: control.activeFocus ? 2 * KTTheme.outlineWidth
                      : control.kind === KTActionButton.Secondary ? KTTheme.outlineWidth : 0
        border.color: control.activeFocus && control.kind === KTActionButton.Primary ? KTTheme.accentPressed
                      : control.enabled ? KTTheme.accent : KTTheme.muted
    }

    Item {
        id: content
        readonly property real imageSpace: image.visible ? image.width + KTTheme.gap : 0
        anchors.centerIn: parent
        implicitWidth: imageSpace + (title.visible ? title.implicitWidth : 0)
        implicitHeight: Math.max(image.visible ? image.height : 0, title.implicitHeight)
        width: Math.min(implicitWidth, control.availableWidth)
        height: implicitHeight

        Row {
            anchors.centerIn: parent
            spacing: KTTheme.gap

            KTIcon {
                id: image
                anchors.verticalCenter: parent.verticalCenter
                visible: control.imageName.length > 0
                name: control.imageName
                tint: control.inkColor
            }
            Text {
                id: title
                objectName: control.objectName.length > 0 ? control.objectName + "Label" : ""
                anchors.verticalCenter: parent.verticalCenter
                // The title is cut short only when the button is made narrower than it.
                width: Math.min(implicitWidth, control.availableWidth - content.imageSpace)
                visible: text.length > 0
                text: control.text
                font: control.font
                color: control.inkColor
                elide: Text.ElideRight
            }
        }
    }

    TapHandler {
        id: tap
        onTapped: control.clicked()
    }
}
