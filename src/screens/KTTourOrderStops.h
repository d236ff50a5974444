#pragma once

#include "presentation/KTTour.h"

#include <QStringList>

class KTMainNavController;
class KTMainViewController;

// The tour's stops on the way to an order: the order area, each checkout step and the
// confirmation of an order placed with the service.
namespace KTTourOrderStops {
// The main screen on top of the tour's stack, pushed when it is not there.
using MainScreen = KTMainViewController *(*)(KTMainNavController &);

KTTour::Stop recipeOrder(MainScreen mainScreen);
KTTour::Stop checkoutStep(const QString &suffix, QStringList steps);
KTTour::Stop checkoutConfirmation(MainScreen mainScreen);
// Signs the tour in with the identity provider's test token; true once signed in (10 s at most).
bool signIn();
}
