#pragma once

// System time and the time zone.

#include "platform/win_types.h"
