#pragma once

// The component's resources, compiled into it and registered with the
// platform while it loads.

#include "addin/details/resource_ids.h"

namespace addin::resources {

// Registers the table with the platform for the module that holds this code
// (done once, while the module loads; withdrawn while it unloads).
void RegisterResources();
void UnregisterResources();

}  // namespace addin::resources
