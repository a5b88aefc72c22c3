#pragma once

// The component's resources, compiled into it and registered with the
// platform while it loads.

#include <vector>

#include "addin/details/resource_ids.h"
#include "platform/resources.h"

namespace addin::resources {

// Registers the table with the platform for the module that holds this code
// (done once, while the module loads; withdrawn while it unloads).
void RegisterResources();
void UnregisterResources();

#if !defined(_WIN32)
// The table itself, for what compares it with the Windows library's resources.
const std::vector<ZPLATFORM_RESOURCE>& Table();
#endif

}  // namespace addin::resources
