<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>Savorlane</name>
    <message>
        <source>LOGIN</source>
        <translation>Log In</translation>
    </message>
    <message>
        <source>LOGOUT</source>
        <translation>Log Out</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>CHECKOUT_SUCCESS_TITLE</source>
        <translation>Order placed</translation>
    </message>
    <message>
        <source>CHECKOUT_SUCCESS_MESSAGE</source>
        <translation>Thank you! Your ingredient kit is on its way.</translation>
    </message>
    <message>
        <source>WEB_OPEN_IN_BROWSER</source>
        <translation>Open in Browser</translation>
    </message>
    <message>
        <source>WEB_CLOSE</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>WEB_LOAD_FAILED</source>
        <translation>The page could not be loaded (%1).</translation>
    </message>
    <message>
        <source>WEB_TIMED_OUT</source>
        <translation>no answer in time</translation>
    </message>
    <message>
        <source>TERMS_TITLE</source>
        <translation>Terms and Conditions</translation>
    </message>
    <message>
        <source>TERMS_MESSAGE</source>
        <translation>Please read and accept our terms and conditions to order ingredient kits.</translation>
    </message>
    <message>
        <source>TERMS_ACCEPT</source>
        <translation>Accept</translation>
    </message>
    <message>
        <source>TERMS_CANCEL</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>HOW_IT_WORKS_TITLE</source>
        <translation>How It Works</translation>
    </message>
    <message>
        <source>SETTINGS_ACCOUNT</source>
        <translation>Account</translation>
    </message>
</context>
<context>
    <name>KTGallerySegueChild</name>
    <message>
        <source>GALLERY_SEGUES_CHILD</source>
        <translation>Embedded child screen</translation>
    </message>
</context>
<context>
    <name>KTGallerySegueDetail</name>
    <message>
        <source>GALLERY_SEGUES_DETAIL</source>
        <translation>Pushed by a segue</translation>
    </message>
</context>
<context>
    <name>KTGallerySegueHome</name>
    <message>
        <source>GALLERY_SEGUES_PUSH</source>
        <translation>Push a screen</translation>
    </message>
</context>
<context>
    <name>KTGallerySegues</name>
    <message>
        <source>GALLERY_SEGUES_TITLE</source>
        <translation>Segues</translation>
    </message>
    <message>
        <source>GALLERY_SEGUES_BACK</source>
        <translation>Back</translation>
    </message>
</context>
</TS>
