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
        <source>IN_APP_BANNER_TITLE</source>
        <translation>Savorlane</translation>
    </message>
    <message>
        <source>STEP_TIMER_LABEL</source>
        <translation>%1, step %2</translation>
    </message>
    <message>
        <source>STEP_TIMER_DONE</source>
        <translation>Time is up: %1</translation>
    </message>
    <message>
        <source>STEP_TIMER_BUTTON</source>
        <translation>Timer %1</translation>
    </message>
    <message>
        <source>STEP_TIMER_BUTTON_ACCESSIBLE</source>
        <translation>Start a timer of %1</translation>
    </message>
    <message>
        <source>STEP_TIMER_CANCEL</source>
        <translation>Cancel the timer of %1</translation>
    </message>
    <message>
        <source>STEP_TIMER_SPOKEN</source>
        <translation>%1, %2 left</translation>
    </message>
    <message>
        <source>STEP_TIMERS_TITLE</source>
        <translation>Running timers</translation>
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
        <source>Where to deliver?</source>
        <translation>Where to deliver?</translation>
    </message>
    <message>
        <source>How are you paying?</source>
        <translation>How are you paying?</translation>
    </message>
    <message>
        <source>When to deliver?</source>
        <translation>When to deliver?</translation>
    </message>
    <message>
        <source>&lt; Ingredients</source>
        <translation>&lt; Ingredients</translation>
    </message>
    <message>
        <source>&lt; Shipping</source>
        <translation>&lt; Shipping</translation>
    </message>
    <message>
        <source>&lt; Billing</source>
        <translation>&lt; Billing</translation>
    </message>
    <message>
        <source>Card ending in %1</source>
        <translation>Card ending in %1</translation>
    </message>
    <message>
        <source>First Name</source>
        <translation>First Name</translation>
    </message>
    <message>
        <source>Last Name</source>
        <translation>Last Name</translation>
    </message>
    <message>
        <source>Street Address</source>
        <translation>Street Address</translation>
    </message>
    <message>
        <source>Apt, Suite</source>
        <translation>Apt, Suite</translation>
    </message>
    <message>
        <source>City</source>
        <translation>City</translation>
    </message>
    <message>
        <source>State</source>
        <translation>State</translation>
    </message>
    <message>
        <source>Zip</source>
        <translation>Zip</translation>
    </message>
    <message>
        <source>Phone</source>
        <translation>Phone</translation>
    </message>
    <message>
        <source>Delivery Notes</source>
        <translation>Delivery Notes</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>Credit Card #</source>
        <translation>Credit Card #</translation>
    </message>
    <message>
        <source>MM/YY</source>
        <translation>MM/YY</translation>
    </message>
    <message>
        <source>CVC</source>
        <translation>CVC</translation>
    </message>
    <message>
        <source>Expires</source>
        <translation>Expires</translation>
    </message>
    <message>
        <source>Billing address is the same as shipping</source>
        <translation>Billing address is the same as shipping</translation>
    </message>
    <message>
        <source>The '%1' field is invalid or missing. Please correct before continuing.</source>
        <translation>The '%1' field is invalid or missing. Please correct before continuing.</translation>
    </message>
    <message>
        <source>Shipping Error</source>
        <translation>Shipping Error</translation>
    </message>
    <message>
        <source>SHIPPING_ERROR_TITLE</source>
        <translation>Shipping Error</translation>
    </message>
    <message>
        <source>SHIPPING_FIRST_NAME_ERROR_MESSAGE</source>
        <translation>Please enter the first name of the person receiving the order.</translation>
    </message>
    <message>
        <source>SHIPPING_LAST_NAME_ERROR_MESSAGE</source>
        <translation>Please enter the last name of the person receiving the order.</translation>
    </message>
    <message>
        <source>SHIPPING_STREET_ERROR_MESSAGE</source>
        <translation>Please enter the street address to deliver to.</translation>
    </message>
    <message>
        <source>SHIPPING_CITY_ERROR_MESSAGE</source>
        <translation>Please enter the city to deliver to.</translation>
    </message>
    <message>
        <source>SHIPPING_STATE_ERROR_MESSAGE</source>
        <translation>Please enter the two-letter state code.</translation>
    </message>
    <message>
        <source>SHIPPING_POSTAL_CODE_ERROR_MESSAGE</source>
        <translation>Please enter the five-digit zip code.</translation>
    </message>
    <message>
        <source>SHIPPING_VERIFY_TITLE</source>
        <translation>Checking Delivery Area</translation>
    </message>
    <message>
        <source>SHIPPING_DELIVERY_ERROR_MESSAGE</source>
        <translation>We do not deliver to this zip code yet, or it could not be checked. Please check it and try again.</translation>
    </message>
    <message>
        <source>Today</source>
        <translation>Today</translation>
    </message>
    <message>
        <source>Tomorrow</source>
        <translation>Tomorrow</translation>
    </message>
    <message>
        <source>Place Order</source>
        <translation>Place Order</translation>
    </message>
    <message>
        <source>DELIVERY_NO_WINDOWS</source>
        <translation>There is no delivery time for this zip code. Go back to Shipping to change it.</translation>
    </message>
    <message>
        <source>Delivery Error</source>
        <translation>Delivery Error</translation>
    </message>
    <message>
        <source>You must select a delivery time before continuing.</source>
        <translation>You must select a delivery time before continuing.</translation>
    </message>
    <message>
        <source>Processing Order</source>
        <translation>Processing Order</translation>
    </message>
    <message>
        <source>CHECKOUT_ERROR_TITLE</source>
        <translation>Order Not Placed</translation>
    </message>
    <message>
        <source>CHECKOUT_ERROR_DISCOUNT</source>
        <translation>The promotion code can no longer be used. Please remove or change it and try again.</translation>
    </message>
    <message>
        <source>CHECKOUT_ERROR_DELIVERY</source>
        <translation>The delivery time is no longer available. Please choose another one.</translation>
    </message>
    <message>
        <source>CHECKOUT_ERROR_CC</source>
        <translation>The card details were not accepted. Please check the card number, expiry and CVC.</translation>
    </message>
    <message>
        <source>CHECKOUT_ERROR_PAYMENT</source>
        <translation>The payment was declined. Please use another card.</translation>
    </message>
    <message>
        <source>CHECKOUT_ERROR_MESSAGE</source>
        <translation>The order could not be placed. Please sign in and try again.</translation>
    </message>
    <message>
        <source>SUMMARY_TITLE</source>
        <translation>YOUR ORDER</translation>
    </message>
    <message>
        <source>SUMMARY_TOTAL</source>
        <translation>Total</translation>
    </message>
    <message>
        <source>1 Order/Serves %1</source>
        <translation>1 Order/Serves %1</translation>
    </message>
    <message>
        <source>Including </source>
        <translation>Including </translation>
    </message>
    <message>
        <source>PROMO_HAVE</source>
        <translation>Have a promo code?</translation>
    </message>
    <message>
        <source>PROMO_CHANGE</source>
        <translation>Change promo code</translation>
    </message>
    <message>
        <source>PROMO_TITLE</source>
        <translation>Promo Code</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>PROMO_CHECKING</source>
        <translation>Checking Code</translation>
    </message>
    <message>
        <source>PROMO_ERROR_TITLE</source>
        <translation>Promo Code Error</translation>
    </message>
    <message>
        <source>PROMO_ERROR_MESSAGE</source>
        <translation>This promo code is not valid. Your order keeps the discount it had.</translation>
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
        <source>Terms and Conditions</source>
        <translation>Terms and Conditions</translation>
    </message>
    <message>
        <source>Privacy Policy</source>
        <translation>Privacy Policy</translation>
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
    <message>
        <source>AUTHENTICATING</source>
        <translation>Authenticating</translation>
    </message>
    <message>
        <source>No Classes</source>
        <translation>No Classes</translation>
    </message>
    <message>
        <source>Class Library</source>
        <translation>Class Library</translation>
    </message>
    <message>
        <source>My Downloads</source>
        <translation>My Downloads</translation>
    </message>
    <message>
        <source>MAIN_NO_DOWNLOADS</source>
        <translation>No classes downloaded yet.</translation>
    </message>
    <message>
        <source>MAIN_NO_MATCHES</source>
        <translation>No classes match your search.</translation>
    </message>
    <message>
        <source>MAIN_NOT_LOADED_TITLE</source>
        <translation>No classes yet</translation>
    </message>
    <message>
        <source>MAIN_NOT_LOADED_MESSAGE</source>
        <translation>The class catalogue has not been loaded on this device yet.</translation>
    </message>
    <message>
        <source>MAIN_SYNCING_TITLE</source>
        <translation>Loading the classes</translation>
    </message>
    <message>
        <source>MAIN_SYNCING_MESSAGE</source>
        <translation>This week&apos;s menu and the class library are on their way.</translation>
    </message>
    <message>
        <source>MAIN_UNREACHABLE_TITLE</source>
        <translation>Savorlane can&apos;t be reached</translation>
    </message>
    <message>
        <source>MAIN_UNREACHABLE_MESSAGE</source>
        <translation>The classes could not be loaded. Check your connection and try again.</translation>
    </message>
    <message>
        <source>MAIN_MENU_CURRENT</source>
        <translation>Current Menu</translation>
    </message>
    <message>
        <source>MAIN_MENU_PREVIOUS</source>
        <translation>Previous Menu</translation>
    </message>
    <message>
        <source>MAIN_MENU_LIBRARY</source>
        <translation>Class Library</translation>
    </message>
    <message>
        <source>MAIN_MENU_DOWNLOADS</source>
        <translation>My Downloads</translation>
    </message>
    <message>
        <source>MAIN_MENU_VERSION</source>
        <translation>v %1</translation>
    </message>
    <message>
        <source>QUEUE_CURRENT_DOWNLOAD</source>
        <translation>Current Download</translation>
    </message>
    <message>
        <source>QUEUE_PENDING_DOWNLOADS</source>
        <translation>Pending Downloads</translation>
    </message>
    <message>
        <source>%d.</source>
        <translation>%1.</translation>
    </message>
    <message>
        <source>DETAIL_SHARE_EMAIL</source>
        <translation>E-mail</translation>
    </message>
    <message>
        <source>DETAIL_SHARE_COPY</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>DETAIL_SHARE_CANCEL</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Enable Email</source>
        <translation>Enable Email</translation>
    </message>
    <message>
        <source>Please add an email account to your device</source>
        <translation>Please add an email account to your device</translation>
    </message>
    <message>
        <source>REG_SIGNUP_TITLE</source>
        <translation>Create your account</translation>
    </message>
    <message>
        <source>REG_SIGNUP_BUTTON</source>
        <translation>Sign Up</translation>
    </message>
    <message>
        <source>REG_LOGIN_TITLE</source>
        <translation>Welcome back</translation>
    </message>
    <message>
        <source>REG_ALREADY_MEMBER</source>
        <translation>Already a member? Log in</translation>
    </message>
    <message>
        <source>REG_NOT_A_MEMBER</source>
        <translation>Not a member yet? Sign up</translation>
    </message>
    <message>
        <source>REG_OR</source>
        <translation>or</translation>
    </message>
    <message>
        <source>REG_PRIVACY</source>
        <translation>Privacy Policy</translation>
    </message>
    <message>
        <source>REG_TERMS</source>
        <translation>Terms and Conditions</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>Email</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>%1 Invalid</source>
        <translation>%1 Invalid</translation>
    </message>
    <message>
        <source>The '%1' field is invalid. Please check it and try again.</source>
        <translation>The '%1' field is invalid. Please check it and try again.</translation>
    </message>
    <message>
        <source>Signing Up</source>
        <translation>Signing Up</translation>
    </message>
    <message>
        <source>Signup with Facebook</source>
        <translation>Signup with Facebook</translation>
    </message>
    <message>
        <source>Login with Facebook</source>
        <translation>Login with Facebook</translation>
    </message>
    <message>
        <source>REG_ERROR_TITLE</source>
        <translation>Sign-up failed</translation>
    </message>
    <message>
        <source>REG_ERROR_DUPLICATE</source>
        <translation>An account with this e-mail address already exists. Log in instead, or use another address.</translation>
    </message>
    <message>
        <source>REG_ERROR_EMAIL</source>
        <translation>This e-mail address is not valid. Please check it and try again.</translation>
    </message>
    <message>
        <source>REG_ERROR_PASSWORD</source>
        <translation>This password is not accepted. Please choose one of at least 6 characters.</translation>
    </message>
    <message>
        <source>REG_ERROR_MESSAGE</source>
        <translation>Your account could not be created. Please try again later.</translation>
    </message>
    <message>
        <source>AUTH_ERROR_TITLE</source>
        <translation>Login failed</translation>
    </message>
    <message>
        <source>AUTH_ERROR_MESSAGE</source>
        <translation>The e-mail address or the password is wrong. Please check them and try again.</translation>
    </message>
    <message>
        <source>Signup Error</source>
        <translation>Signup Error</translation>
    </message>
    <message>
        <source>The was an error while creating your account please try again.</source>
        <translation>The was an error while creating your account please try again.</translation>
    </message>
    <message>
        <source>Facebook error</source>
        <translation>Facebook error</translation>
    </message>
    <message>
        <source>Session Error</source>
        <translation>Session Error</translation>
    </message>
    <message>
        <source>Your current session is no longer valid. Please log in again.</source>
        <translation>Your current session is no longer valid. Please log in again.</translation>
    </message>
    <message>
        <source>Something went wrong</source>
        <translation>Something went wrong</translation>
    </message>
    <message>
        <source>Please try again later.</source>
        <translation>Please try again later.</translation>
    </message>
    <message>
        <source>ORDER_PREP_TIME</source>
        <translation>Prep
%1min</translation>
    </message>
    <message>
        <source>ORDER_COOK_TIME</source>
        <translation>Cook
%1min</translation>
    </message>
    <message>
        <source>ORDER_SERVES</source>
        <translation>Serves
%1</translation>
    </message>
    <message>
        <source>ORDER_PRICE_PER_PERSON</source>
        <translation>$%1/person (%2 servings)</translation>
    </message>
    <message>
        <source>Question about </source>
        <translation>Question about </translation>
    </message>
    <message>
        <source>Faux Pas </source>
        <translation>Faux Pas </translation>
    </message>
    <message>
        <source>It is too soon to be social. We don&apos;t want to let the cat out of the bag.</source>
        <translation>It is too soon to be social. We don&apos;t want to let the cat out of the bag.</translation>
    </message>
    <message>
        <source>My Bad</source>
        <translation>My Bad</translation>
    </message>
    <message>
        <source>MAIN_MENU_STORAGE</source>
        <translation>Storage</translation>
    </message>
    <message>
        <source>STORAGE_TOTAL</source>
        <translation>Downloaded classes: %1</translation>
    </message>
    <message>
        <source>STORAGE_FREE</source>
        <translation>Free space: %1</translation>
    </message>
    <message>
        <source>STORAGE_FREE_UNKNOWN</source>
        <translation>Free space: unknown</translation>
    </message>
    <message>
        <source>STORAGE_PARTIAL</source>
        <translation>Partial files: %1</translation>
    </message>
    <message>
        <source>STORAGE_DELETE_TITLE</source>
        <translation>Delete from this device?</translation>
    </message>
    <message>
        <source>STORAGE_DELETE</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>STORAGE_DELETE_ONE_MESSAGE</source>
        <translation>%1 will be removed from this device. You can download it again.</translation>
    </message>
    <message>
        <source>STORAGE_DELETE_ALL_MESSAGE</source>
        <translation>All %1 downloaded classes will be removed from this device. You can download them again.</translation>
    </message>
    <message>
        <source>DOWNLOAD_NO_SPACE_TITLE</source>
        <translation>Not Enough Space</translation>
    </message>
    <message>
        <source>DOWNLOAD_NO_SPACE_MESSAGE</source>
        <translation>Not enough free space to download %1: needs %2, %3 available.</translation>
    </message>
    <message>
        <source>CLASS_STEP_SPOKEN</source>
        <translation>Step %1 of %2. %3</translation>
    </message>
    <message>
        <source>SCREEN_AWAKE_REASON</source>
        <translation>A cooking class is playing</translation>
    </message>
</context>
<context>
    <name>KTAppWindow</name>
    <message>
        <source>APP_NAME</source>
        <translation>Savorlane</translation>
    </message>
</context>
<context>
    <name>KTOnboardingViewController</name>
    <message>
        <source>APP_NAME</source>
        <translation>Savorlane</translation>
    </message>
    <message>
        <source>ONBOARDING_TAGLINE</source>
        <translation>Cook along with chefs, step by step, at home.</translation>
    </message>
    <message>
        <source>ONBOARDING_GET_STARTED</source>
        <translation>Get started</translation>
    </message>
</context>
<context>
    <name>KTMainViewController</name>
    <message>
        <source>MAIN_MENU</source>
        <translation>Menu</translation>
    </message>
    <message>
        <source>MAIN_BACK</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>MAIN_SEARCH</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>MAIN_CLEAR_SEARCH</source>
        <translation>Clear the search</translation>
    </message>
    <message>
        <source>MAIN_OPEN_LIBRARY</source>
        <translation>Open the class library</translation>
    </message>
    <message>
        <source>MAIN_TRY_AGAIN</source>
        <translation>Try again</translation>
    </message>
</context>
<context>
    <name>KTMainSearchField</name>
    <message>
        <source>MAIN_SEARCH_PLACEHOLDER</source>
        <translation>Search the classes</translation>
    </message>
</context>
<context>
    <name>KTRecipeDetailViewController</name>
    <message>
        <source>DETAIL_BACK</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>DETAIL_SHARE</source>
        <translation>Share</translation>
    </message>
    <message>
        <source>DETAIL_MOVIE</source>
        <translation>Plays or pauses the film</translation>
    </message>
    <message>
        <source>DETAIL_DOWNLOAD</source>
        <translation>Download the class</translation>
    </message>
    <message>
        <source>DETAIL_PLAY</source>
        <translation>Play the class</translation>
    </message>
    <message>
        <source>DETAIL_CONTINUE</source>
        <translation>Continue at step %1</translation>
    </message>
    <message>
        <source>DETAIL_ORDER</source>
        <translation>Order the ingredients</translation>
    </message>
</context>
<context>
    <name>KTGallery</name>
    <message>
        <source>GALLERY_TEXTS</source>
        <translation>Texts</translation>
    </message>
    <message>
        <source>GALLERY_TITLE_SAMPLE</source>
        <translation>Roast chicken with lemon</translation>
    </message>
    <message>
        <source>GALLERY_BODY_SAMPLE</source>
        <translation>Season the chicken, then roast it for 45 minutes until the skin is golden.</translation>
    </message>
    <message>
        <source>GALLERY_CAPTION_SAMPLE</source>
        <translation>Serves 2 · $24</translation>
    </message>
    <message>
        <source>GALLERY_SECONDARY_SAMPLE</source>
        <translation>Chef Ada Lee</translation>
    </message>
    <message>
        <source>GALLERY_ERROR_SAMPLE</source>
        <translation>The card number is not complete.</translation>
    </message>
    <message>
        <source>GALLERY_BUTTONS</source>
        <translation>Buttons</translation>
    </message>
    <message>
        <source>GALLERY_PRIMARY</source>
        <translation>Order</translation>
    </message>
    <message>
        <source>GALLERY_SECONDARY</source>
        <translation>Share</translation>
    </message>
    <message>
        <source>GALLERY_LINK</source>
        <translation>Open in Browser</translation>
    </message>
    <message>
        <source>GALLERY_DISABLED</source>
        <translation>Unavailable</translation>
    </message>
    <message>
        <source>GALLERY_DOWNLOAD</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>GALLERY_CLOSE</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>GALLERY_PAINTED_LABEL</source>
        <translation>Painted label</translation>
    </message>
    <message>
        <source>GALLERY_PAINTED_BUTTON</source>
        <translation>Painted</translation>
    </message>
    <message>
        <source>GALLERY_FIELDS</source>
        <translation>Form fields</translation>
    </message>
    <message>
        <source>GALLERY_FIELD_PLAIN</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>GALLERY_FIELD_POSTAL_CODE</source>
        <translation>Postal code</translation>
    </message>
    <message>
        <source>GALLERY_FIELD_CARD_NUMBER</source>
        <translation>Card number</translation>
    </message>
    <message>
        <source>GALLERY_FIELD_CVC</source>
        <translation>CVC</translation>
    </message>
    <message>
        <source>GALLERY_FIELD_STATE</source>
        <translation>State</translation>
    </message>
    <message>
        <source>GALLERY_FIELD_PHONE</source>
        <translation>Phone</translation>
    </message>
    <message>
        <source>GALLERY_FIELD_EXPIRATION</source>
        <translation>MM/YY</translation>
    </message>
    <message>
        <source>GALLERY_CELLS</source>
        <translation>Table cells</translation>
    </message>
    <message>
        <source>GALLERY_CELL_PLAIN</source>
        <translation>Delivery address</translation>
    </message>
    <message>
        <source>GALLERY_CELL_DETAIL</source>
        <translation>Delivery</translation>
    </message>
    <message>
        <source>GALLERY_CELL_DETAIL_VALUE</source>
        <translation>Tue 4–6 pm</translation>
    </message>
    <message>
        <source>GALLERY_CELL_SELECTED</source>
        <translation>Wednesday morning</translation>
    </message>
    <message>
        <source>GALLERY_CELL_PANTRY</source>
        <translation>Olive oil</translation>
    </message>
    <message>
        <source>GALLERY_IMAGES</source>
        <translation>Images</translation>
    </message>
    <message>
        <source>GALLERY_OVERLAYS</source>
        <translation>Alerts and overlays</translation>
    </message>
    <message>
        <source>GALLERY_ALERT_TITLE</source>
        <translation>Promotion code</translation>
    </message>
    <message>
        <source>GALLERY_ALERT_MESSAGE</source>
        <translation>Enter the code from your e-mail.</translation>
    </message>
    <message>
        <source>GALLERY_ALERT_OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>GALLERY_ALERT_CANCEL</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>GALLERY_OVERLAY_TEXT</source>
        <translation>Authenticating</translation>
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
<context>
    <name>KTGalleryLists</name>
    <message>
        <source>GALLERY_LISTS_TITLE</source>
        <translation>Downloads</translation>
    </message>
    <message>
        <source>GALLERY_LISTS_DELETE</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>GALLERY_LISTS_PANEL</source>
        <translation>Current Menu</translation>
    </message>
    <message>
        <source>GALLERY_LISTS_HANDLE</source>
        <translation>Menu</translation>
    </message>
</context>
<context>
    <name>KTMainMenuViewController</name>
    <message>
        <source>MAIN_MENU_INFO</source>
        <translation>About Savorlane</translation>
    </message>
    <message>
        <source>MAIN_MENU_SETTINGS</source>
        <translation>Settings</translation>
    </message>
</context>
<context>
    <name>KTQueueMenuViewController</name>
    <message>
        <source>QUEUE_HANDLE</source>
        <translation>Downloads</translation>
    </message>
    <message>
        <source>QUEUE_DELETE</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>QUEUE_PAUSE</source>
        <translation>Pause download</translation>
    </message>
    <message>
        <source>QUEUE_RESUME</source>
        <translation>Resume download</translation>
    </message>
</context>
<context>
    <name>KTRecipeClassViewController</name>
    <message>
        <source>CLASS_BACK</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>CLASS_BACK_HINT</source>
        <translation>Leaves the class</translation>
    </message>
    <message>
        <source>CLASS_CURRENT_STEP</source>
        <translation>The step on screen</translation>
    </message>
    <message>
        <source>CLASS_VOICE</source>
        <translation>Voice commands</translation>
    </message>
    <message>
        <source>CLASS_VOICE_OFF</source>
        <translation>Voice off</translation>
    </message>
    <message>
        <source>CLASS_VOICE_ON</source>
        <translation>Voice on</translation>
    </message>
    <message>
        <source>CLASS_VOICE_LISTENING</source>
        <translation>Listening: say “Savorlane next”, “back”, “repeat”, “pause” or “play”</translation>
    </message>
    <message>
        <source>CLASS_VOICE_NO_MICROPHONE</source>
        <translation>No microphone</translation>
    </message>
    <message>
        <source>CLASS_VOICE_UNAVAILABLE</source>
        <translation>Voice commands are not installed</translation>
    </message>
</context>
<context>
    <name>KTStepByStepCell</name>
    <message>
        <source>CLASS_REPLAY</source>
        <translation>Hear the step again</translation>
    </message>
</context>
<context>
    <name>KTRecipeStepsMenuViewController</name>
    <message>
        <source>STEPS_HANDLE</source>
        <translation>Steps</translation>
    </message>
    <message>
        <source>STEPS_EMPTY</source>
        <translation>This class has no steps yet.</translation>
    </message>
</context>
<context>
    <name>KTCheckoutViewController</name>
    <message>
        <source>CHECKOUT_SHIPPING_PANEL</source>
        <translation>SHIP TO</translation>
    </message>
    <message>
        <source>CHECKOUT_BILLING_PANEL</source>
        <translation>PAY WITH</translation>
    </message>
</context>
<context>
    <name>KTRecipeOrderViewController</name>
    <message>
        <source>ORDER_INGREDIENTS</source>
        <translation>In your kit</translation>
    </message>
    <message>
        <source>ORDER_PANTRY</source>
        <translation>Pantry options</translation>
    </message>
    <message>
        <source>ORDER_CHECKOUT</source>
        <translation>Checkout</translation>
    </message>
    <message>
        <source>ORDER_SUPPORT</source>
        <translation>Ask a question</translation>
    </message>
    <message>
        <source>ORDER_SOCIAL</source>
        <translation>Share with friends</translation>
    </message>
</context>
<context>
    <name>KTCheckoutPantryViewController</name>
    <message>
        <source>PANTRY_EMPTY</source>
        <translation>No pantry options for this recipe</translation>
    </message>
</context>
<context>
    <name>KTRecipeIngredientsMenuViewController</name>
    <message>
        <source>INGREDIENTS_TITLE</source>
        <translation>Ingredients</translation>
    </message>
    <message>
        <source>INGREDIENTS_EMAIL</source>
        <translation>Email the list</translation>
    </message>
    <message>
        <source>INGREDIENTS_HANDLE</source>
        <translation>Ingredients</translation>
    </message>
</context>
<context>
    <name>KTStorageViewController</name>
    <message>
        <source>STORAGE_BACK</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>STORAGE_TITLE</source>
        <translation>Storage</translation>
    </message>
    <message>
        <source>STORAGE_MEASURING</source>
        <translation>Measuring…</translation>
    </message>
    <message>
        <source>STORAGE_REMOVE_PARTIAL</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>STORAGE_LIST</source>
        <translation>Downloaded classes</translation>
    </message>
    <message>
        <source>STORAGE_DELETE</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>STORAGE_EMPTY</source>
        <translation>No downloaded classes</translation>
    </message>
    <message>
        <source>STORAGE_DELETE_ALL</source>
        <translation>Delete All</translation>
    </message>
</context>
</TS>
