#pragma once

// A lower layer that reaches up: the include check must refuse this line.
#include "high/KTHigh.h"
