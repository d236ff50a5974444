/*
 * Leaves the welcome by having the enclosing navigation stack, if there is one, push the main
 * screen.
 */
#include "KTOnboardingViewController.h"

#include "presentation/KTMainNavController.h"

KTOnboardingViewController::KTOnboardingViewController(QQuickItem *parent)
    : KTBaseViewController(parent)
{
}

void KTOnboardingViewController::_onGetStartedPress()
{
    if (auto *navigation = navigationController())
        navigation->pushMainViewController(true);
}
