#include "KTRegistrationViewController.h"

void KTRegistrationViewController::listenToSocialLogin()
{
    auto &social = KTSocialLogin::shared();
    connect(&social, &KTSocialLogin::loggedIn, this, [this] {
        // The token goes to the service once and is not kept here or in the flow.
        const QString token = KTSocialLogin::shared().accessToken();
        KTSocialLogin::shared().dropToken();
        socialUserInfoFetched(token);
    });
    connect(&social, &KTSocialLogin::failed, this, &KTRegistrationViewController::handleSocialError);
}

void KTRegistrationViewController::_onFacebookPress()
{
    // One flow, and one request, at a time: a press while either runs sends nothing.
    if (closed || isBusy() || KTSocialLogin::shared().isPending())
        return;
    KTSocialLogin::shared().logIn();
}
