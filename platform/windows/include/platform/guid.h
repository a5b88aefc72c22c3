#pragma once

#include <guiddef.h>

#include "platform/win_types.h"
