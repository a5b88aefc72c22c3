#pragma once

// The COM runtime.

#include "platform/unknwn.h"

#include <objbase.h>
