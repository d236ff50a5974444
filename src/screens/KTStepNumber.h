#pragma once

#include <QString>

// A step's number as the lists show it ("3."), from the localized format "%d.".
namespace KTStepNumber {
QString text(int index);
}
