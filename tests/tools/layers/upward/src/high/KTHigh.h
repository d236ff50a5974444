#pragma once

#include "low/KTLow.h"
