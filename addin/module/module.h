#pragma once

// The component's module: its process-wide objects, made while the shared
// library loads and destroyed while it unloads, in a fixed order.

#include "platform/win_types.h"

namespace addin::module {

// The component's own module handle (no reference of its own).
HMODULE ModuleHandle() noexcept;

// Whether the module's start-up failed; the exports then refuse to work.
bool StartUpFailed() noexcept;

}  // namespace addin::module
