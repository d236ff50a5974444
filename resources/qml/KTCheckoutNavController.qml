import Savorlane

// The checkout's own stack of steps, starting at the shipping form.
KTMainNavController {
    objectName: "checkoutSteps"
    initialScreen: "KTCheckoutShippingViewController"
}
