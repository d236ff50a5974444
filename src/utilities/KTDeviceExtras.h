#pragma once

// Questions about the device the application runs on.
namespace KTDeviceExtras {
// True on a tablet; false on a phone and before the idiom is fixed.
bool isDeviceAniPad();
}
