/*
 * Answers the tablet question by comparing the current device idiom with Tablet.
 */
#include "KTDeviceExtras.h"

#include "platform/KTIdiom.h"

bool KTDeviceExtras::isDeviceAniPad()
{
    return KTDeviceIdiom::current() == KTIdiom::Tablet;
}
