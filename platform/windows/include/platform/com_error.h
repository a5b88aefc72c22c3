#pragma once

// HRESULTs of COM and OLE Automation.

#include "platform/win_types.h"
