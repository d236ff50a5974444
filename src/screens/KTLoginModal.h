#pragma once

#include "app/KTAppDelegate.h"

class KTMainNavController;
class KTRegistrationViewController;

// The login panel as the application delegate presents it: the registration screen slid in as a
// modal panel over the top screen of the root stack, its completion wired to the caller's.
namespace KTLoginModal {
// Null when the stack has no screen or the scene does not load. The panel leaves its container
// once it has completed.
KTRegistrationViewController *show(KTMainNavController &navigation, KTAppDelegate::LoginCompletion onComplete);
// Makes show() over the delegate's root stack the delegate's login presenter.
void install();
}
