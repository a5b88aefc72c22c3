#pragma once

// The SDK's base types and HRESULT macros.

#include <windows.h>
#include <wtypesbase.h>

#include "platform/export.h"
#include "platform/wide.h"

// Names of the system's window messaging, which only the SDK's headers
// declare as macros, and which are names of ours (the service's messages).
#undef GetMessage
#undef PostMessage
