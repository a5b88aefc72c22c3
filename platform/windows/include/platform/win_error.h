#pragma once

// Error codes, GetLastError and FormatMessage.

#include "platform/win_types.h"
