#pragma once

// The SDK's base types and HRESULT macros.

#include <windows.h>
#include <wtypesbase.h>

#include "platform/export.h"
#include "platform/wide.h"
