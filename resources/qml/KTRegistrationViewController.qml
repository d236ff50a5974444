import QtQuick
import Savorlane

// Two panels (sign-up and sign-in) of which one shows, the provider's button, the mode switch
// and the close button; a swipe down puts the keyboard away.
KTRegistrationViewController {
    id: root
    signUpEmail: signUpEmailField
    signUpPassword: signUpPasswordField
    loginEmail: loginEmailField
    loginPassword: loginPasswordField

    Rectangle {
        anchors.fill: parent
        color: KTTheme.background
    }

    DragHandler {
        objectName: "swipeDown"
        target: null
        xAxis.enabled: false
        onActiveChanged: {
            if (!active && centroid.position.y - centroid.pressPosition.y > KTTheme.touchSize)
                root._onSwipeDown()
        }
    }

    KTActionButton {
        objectName: "closeButton"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: KTTheme.gap
        kind: KTActionButton.Link
        imageName: "close"
        Accessible.name: root.texts.close
        onClicked: root._onClosePress()
    }

    Column {
        id: form
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * KTTheme.margin, 360)
        spacing: KTTheme.margin

        KTText {
            width: parent.width
            textStyle: KTText.Title
            horizontalAlignment: Text.AlignHCenter
            text: root.alreadyMember ? root.texts.loginTitle : root.texts.signUpTitle
        }

        Column {
            objectName: "signUpView"
            width: parent.width
            spacing: KTTheme.gap
            visible: !root.alreadyMember

            KTFormField {
                id: signUpEmailField
                objectName: "signUpEmail"
                width: parent.width
                placeholderText: root.texts.email
                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                onAccepted: root.textFieldShouldReturn(this)
            }
            KTFormField {
                id: signUpPasswordField
                objectName: "signUpPassword"
                width: parent.width
                placeholderText: root.texts.password
                echoMode: TextInput.Password
                inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhHiddenText
                onAccepted: root.textFieldShouldReturn(this)
            }
            KTActionButton {
                objectName: "signUpButton"
                width: parent.width
                text: root.texts.signUpButton
                onClicked: root._onSignUpPress()
            }
        }

        Column {
            objectName: "loginView"
            width: parent.width
            spacing: KTTheme.gap
            visible: root.alreadyMember

            KTFormField {
                id: loginEmailField
                objectName: "loginEmail"
                width: parent.width
                placeholderText: root.texts.email
                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                onAccepted: root.textFieldShouldReturn(this)
            }
            KTFormField {
                id: loginPasswordField
                objectName: "loginPassword"
                width: parent.width
                placeholderText: root.texts.password
                echoMode: TextInput.Password
                inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhHiddenText
                onAccepted: root.textFieldShouldReturn(this)
            }
            KTActionButton {
                objectName: "loginButton"
                width: parent.width
                text: root.texts.loginButton
                onClicked: root._onLoginPress()
            }
        }

        KTText {
            width: parent.width
            textStyle: KTText.Caption
            horizontalAlignment: Text.AlignHCenter
            text: root.texts.or
        }

        KTActionButton {
            objectName: "facebookButton"
            width: parent.width
            kind: KTActionButton.Secondary
            text: root.facebookLabel
            onClicked: root._onFacebookPress()
        }

        KTActionButton {
            objectName: root.alreadyMember ? "notAMemberButton" : "alreadyMemberButton"
            anchors.horizontalCenter: parent.horizontalCenter
            kind: KTActionButton.Link
            text: root.alreadyMember ? root.texts.notAMember : root.texts.alreadyMember
            onClicked: root.alreadyMember ? root._onNotAMember() : root._onAlreadyMember()
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: KTTheme.margin

            KTActionButton {
                objectName: "privacyButton"
                kind: KTActionButton.Link
                text: root.texts.privacy
                onClicked: root._onPrivacyPress()
            }
            KTActionButton {
                objectName: "termsButton"
                kind: KTActionButton.Link
                text: root.texts.terms
                onClicked: root._onTermsPress()
            }
        }
    }
}
