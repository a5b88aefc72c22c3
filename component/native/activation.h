#pragma once

// The component's activation context, shared by every native object of the
// process: the first successful activation makes and activates it, and it
// is deactivated when the last object that activated it lets it go.

#include "platform/win_types.h"

// True when the environment variable exists, whatever its value (the empty
// value included).
bool EnvironmentVariableExists(const char16_t* name);

// S_OK when the context is active (made now from the manifest resource, or
// already there), E_FAIL when ZENDRA1C_DISABLEACTCONTEXT exists (tested once
// per process) or the context cannot be made or activated. Each S_OK is one
// use, given back by DeactivateAddInContext.
HRESULT ActivateAddInContext(WORD resource_id);

// Gives back one use; the last one deactivates and releases the context.
// Answers 0, or the system error code of a failed reset (the context is then
// kept, and the use stays to be given back again).
DWORD DeactivateAddInContext();

namespace addin::native {

// Makes the process-wide holder (empty) while the component loads, so that
// it outlives the module's objects made later; ResetAddInContext resets it
// while the component unloads.
void MakeAddInContextHolder();
void ResetAddInContext();

}  // namespace addin::native
